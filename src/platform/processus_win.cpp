/*
 * Runs a child process under Win32 and gathers its output and its end. The child is created
 * suspended, placed in a job object that carries the limits, then resumed. One loop on the calling
 * thread polls the pipe, the output size, the deadline and the child's end; the exit code is read
 * after that. The Poignee objects close their handles on each return path.
 */
#include "platform/processus.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/utils_paths.h"
#include "platform/erreur_systeme.h"

#include <windows.h>

namespace korvalis {

namespace {

using Horloge = std::chrono::steady_clock;
using Fin = IssueProcessus::Fin;

constexpr std::size_t TAILLE_BLOC = 64 * 1024;

// One argument quoted the way the C runtime of the child splits its command line.
std::wstring argument_cite(const std::wstring& a) {
  // An empty argument must still be quoted, or it would vanish from the command line.
  if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) return a;
  std::wstring s = L"\"";
  std::size_t barres = 0;
  for (wchar_t c : a) {
    // Backslashes are only counted here, since their meaning depends on the character that
    // follows.
    if (c == L'\\') {
      ++barres;
      continue;
    }
    // Before a quote each backslash is doubled and one more escapes the quote: one backslash and a
    // quote become three backslashes and a quote. Before other characters they stay as they are.
    if (c == L'"') s.append(barres * 2 + 1, L'\\');
    else s.append(barres, L'\\');
    barres = 0;
    s.push_back(c);
  }
  // Trailing backslashes are doubled because the closing quote follows: a folder ending in one
  // backslash would otherwise escape that quote and swallow the next argument.
  s.append(barres * 2, L'\\');
  s.push_back(L'"');
  return s;
}

struct Poignee {
  HANDLE h = nullptr;
  ~Poignee() { fermer(); }
  void fermer() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
};

}  // namespace

IssueProcessus executer_processus(const std::filesystem::path& programme, const std::vector<std::string>& arguments,
                                  const LimitesProcessus& limites) {
  IssueProcessus issue;
  std::wstring ligne = argument_cite(programme.wstring());
  for (const auto& a : arguments) ligne += L" " + argument_cite(depuis_utf8(a).wstring());

  SECURITY_ATTRIBUTES heritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Poignee lecture, ecriture;
  // Both ends are created inheritable; the reading end is taken back so that the child gets no
  // copy of it.
  if (!CreatePipe(&lecture.h, &ecriture.h, &heritable, 0) || !SetHandleInformation(lecture.h, HANDLE_FLAG_INHERIT, 0)) {
    issue.detail = "tube impossible : " + texte_derniere_erreur_systeme();
    return issue;
  }
  // The job holds the memory limit, and closing it ends the child whatever happens to us.
  Poignee job;
  job.h = CreateJobObjectW(nullptr, nullptr);
  if (!job.h) {
    issue.detail = "groupe de processus impossible : " + texte_derniere_erreur_systeme();
    return issue;
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (limites.memoire_octets > 0) {
    info.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    info.ProcessMemoryLimit = limites.memoire_octets;
  }
  SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &info, sizeof(info));

  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof(demarrage);
  demarrage.dwFlags = STARTF_USESTDHANDLES;
  demarrage.hStdInput = nullptr;
  demarrage.hStdOutput = limites.collecter_sortie ? ecriture.h : nullptr;
  demarrage.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  const std::wstring chemin = programme.wstring();
  // CreateProcessW may modify the command line, hence the writable buffer.
  if (!CreateProcessW(chemin.c_str(), ligne.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                      nullptr, nullptr, &demarrage, &pi)) {
    issue.detail = "lancement impossible de " + vers_utf8(programme) + " : " + texte_derniere_erreur_systeme();
    return issue;
  }
  Poignee processus{pi.hProcess}, fil{pi.hThread};
  // This must come before ResumeThread, so that the limits hold from the child's first
  // instruction.
  AssignProcessToJobObject(job.h, processus.h);
  ResumeThread(fil.h);
  ecriture.fermer();  // the pipe breaks when the child, its only writer left, ends

  const auto fin_delai = Horloge::now() + limites.delai;
  char bloc[TAILLE_BLOC];
  bool termine = false;
  issue.fin = Fin::Termine;
  for (;;) {
    DWORD dispo = 0;
    // Peeking does not block, whereas ReadFile on an empty pipe would wait and the deadline would
    // go unchecked.
    if (limites.collecter_sortie && !PeekNamedPipe(lecture.h, nullptr, 0, nullptr, &dispo, nullptr)) {
      break;  // broken: the child is gone
    }
    if (dispo > 0) {
      DWORD lus = 0;
      if (!ReadFile(lecture.h, bloc, dispo < sizeof(bloc) ? dispo : static_cast<DWORD>(sizeof(bloc)), &lus, nullptr)) break;
      issue.sortie.append(bloc, lus);
      // Checked after the append, so the kept output can exceed the limit by up to one block.
      if (issue.sortie.size() > limites.sortie_max) {
        issue.fin = Fin::SortieTropLongue;
        break;
      }
      continue;
    }
    // Tested only once the pipe is found empty, so what the child wrote just before ending is
    // still collected.
    if (termine) break;
    if (Horloge::now() >= fin_delai) {
      issue.fin = Fin::DelaiDepasse;
      break;
    }
    // Waits up to 10 ms, which also sets the pace of the polling.
    termine = WaitForSingleObject(processus.h, 10) == WAIT_OBJECT_0;
  }
  if (issue.fin != Fin::Termine) TerminateJobObject(job.h, 1);
  // Termination is asynchronous, and a broken pipe can precede the end of the process; the exit
  // code is final only after this wait.
  WaitForSingleObject(processus.h, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(processus.h, &code);
  issue.code_sortie = static_cast<int>(code);
  // Exception codes (access violation 0xC0000005 and the like) mean the child crashed.
  if (issue.fin == Fin::Termine && code >= 0xC0000000u) {
    issue.fin = Fin::Plante;
    issue.detail = "arrêt anormal (code " + std::to_string(code) + ")";
  }
  if (issue.fin == Fin::DelaiDepasse) issue.detail = "délai dépassé";
  if (issue.fin == Fin::SortieTropLongue) issue.detail = "sortie trop longue";
  return issue;
}

}  // namespace korvalis
