/*
 * Turns a sheet, or an error message, into a length-prefixed byte stream and back, and obtains a
 * sheet by running a separate reader program whose standard output carries that stream.
 * lire_feuille_xls_isolee picks the program, runs it under the given limits, and decodes the
 * output only once the process has succeeded. Decoding is strict: one cursor moves forward through
 * the bytes, and a wrong shape ends in an ErreurTableur, never in a partial sheet.
 */
#include "formats/lecteur_xls.h"

#include <iostream>

#include "base/texte.h"
#include "base/utils_paths.h"
#include "platform/environnement.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

// Both encoders write it and the decoder demands it byte for byte, so changing it means rebuilding
// the reader program and this one together.
constexpr std::string_view ENTETE = "KORVALIS-XLS 1\n";

fs::path g_programme_choisi;

// The length counts bytes, not characters: "é" in UTF-8 gives "2:é". Since the reader skips by
// length, a cell may hold ':' or line breaks without escaping.
void ajouter_longueur(std::string& s, std::string_view octets) {
  s += std::to_string(octets.size());
  s += ':';
  s += octets;
}

// Reads the output front to back; every fault of its shape is the same MESSAGE_XLS_ILLISIBLE.
class Lecteur {
 public:
  // Keeps a view, not a copy: the output must outlive this object and the views octets_longueur()
  // returns.
  explicit Lecteur(std::string_view s) : s_(s) {}

  [[noreturn]] static void illisible() { throw ErreurTableur(MESSAGE_XLS_ILLISIBLE); }

  bool fini() const { return i_ == s_.size(); }
  char octet() {
    if (fini()) illisible();
    return s_[i_++];
  }
  void attendre(std::string_view mot) {
    // Near the end substr gives a shorter piece, which then differs from the word, so a truncated
    // output is refused here.
    if (s_.substr(i_, mot.size()) != mot) illisible();
    i_ += mot.size();
  }
  // A plain decimal number no larger than what is left of the output, so that it never asks for
  // more memory than the output itself holds.
  std::size_t nombre() {
    const std::size_t debut = i_;
    std::size_t n = 0;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
      n = n * 10 + static_cast<std::size_t>(s_[i_] - '0');
      if (n > s_.size()) illisible();
      ++i_;
    }
    // "0" passes; no digit at all, or "007", is refused.
    if (i_ == debut || (s_[debut] == '0' && i_ - debut > 1)) illisible();
    return n;
  }
  std::string_view octets_longueur() {
    const std::size_t n = nombre();
    attendre(":");
    // nombre() compared n with the whole output only; this compares it with the bytes left. i_
    // never passes the size, so the subtraction cannot wrap.
    if (n > s_.size() - i_) illisible();
    const std::string_view v = s_.substr(i_, n);
    i_ += n;
    return v;
  }
  std::size_t reste() const { return s_.size() - i_; }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

// A single row holding "ab" and an empty cell gives, after the header, "L2\n2:ab0:F\n".
std::string encoder_sortie_xls(const Feuille& feuille) {
  std::string s(ENTETE);
  for (const auto& ligne : feuille) {
    s += 'L';
    s += std::to_string(ligne.size());
    s += '\n';
    for (const auto& cellule : ligne) ajouter_longueur(s, cellule);
  }
  s += "F\n";
  return s;
}

std::string encoder_erreur_xls(std::string_view message) {
  std::string s(ENTETE);
  s += 'E';
  ajouter_longueur(s, message);
  s += '\n';
  return s;
}

Feuille decoder_sortie_xls(std::string_view sortie) {
  Lecteur l(sortie);
  l.attendre(ENTETE);
  Feuille feuille;
  std::size_t cellules = 0;
  for (;;) {
    const char genre = l.octet();
    if (genre == 'F') {
      l.attendre("\n");
      if (!l.fini()) Lecteur::illisible();
      return feuille;
    }
    if (genre == 'E') {
      const std::string message = utf8_assaini(l.octets_longueur());
      l.attendre("\n");
      if (!l.fini()) Lecteur::illisible();
      throw ErreurTableur(message.empty() ? MESSAGE_XLS_ILLISIBLE : message);
    }
    if (genre != 'L') Lecteur::illisible();
    const std::size_t n = l.nombre();
    l.attendre("\n");
    // Each cell takes at least two bytes ("0:"), which bounds what may be reserved.
    if (n > l.reste() / 2) Lecteur::illisible();
    // The total runs across rows and is checked before the row is reserved.
    cellules += n;
    if (cellules > CELLULES_MAX_FEUILLE) throw ErreurTableur("feuille trop grande pour être importée");
    std::vector<std::string> ligne;
    ligne.reserve(n);
    for (std::size_t c = 0; c < n; ++c) ligne.push_back(utf8_assaini(l.octets_longueur()));
    feuille.push_back(std::move(ligne));
  }
}

fs::path programme_lecteur_xls() {
  if (!g_programme_choisi.empty()) return g_programme_choisi;
  return dossier_executable() / (std::string("korvalis_lecteur_xls") + SUFFIXE_EXECUTABLE);
}

void definir_programme_lecteur_xls(fs::path programme) { g_programme_choisi = std::move(programme); }

// The values are the default members of LimitesProcessus; changing them there changes this
// reader's limits too.
LimitesProcessus limites_lecteur_xls() { return LimitesProcessus{}; }

Feuille lire_feuille_xls_isolee(const fs::path& chemin, const std::string& nom_feuille, const LimitesProcessus& limites) {
  const fs::path programme = programme_lecteur_xls();
  const IssueProcessus issue = executer_processus(programme, {vers_utf8(chemin), nom_feuille}, limites);
  if (issue.fin == IssueProcessus::Fin::LancementImpossible) {
    std::cerr << "❌ Lecteur .xls introuvable ou impossible à lancer : " << issue.detail << '\n';
    throw ErreurTableur("lecture des fichiers .xls absente de cette version");
  }
  // Tested before decoding, so an "E" message reaches the caller only from a process that counts
  // as successful; otherwise the detail goes to the console and the caller gets the general
  // message.
  if (!issue.reussi()) {
    std::cerr << "❌ Lecture .xls interrompue (" << vers_utf8(chemin.filename()) << ") : "
              << (issue.detail.empty() ? "code de sortie " + std::to_string(issue.code_sortie) : issue.detail) << '\n';
    throw ErreurTableur(MESSAGE_XLS_ILLISIBLE);
  }
  return decoder_sortie_xls(issue.sortie);
}

}  // namespace korvalis
