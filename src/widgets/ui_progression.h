#pragma once
// Long work off the interface thread: the window stays drawn while a Qt-free job runs on a worker
// thread, and a job that lasts shows a small modal dialog with its progress and a cancel button.
#include <cstddef>
#include <functional>
#include <string>

class QWidget;

namespace korvalis {

// What the job is given: called now and then with the rows done so far; false asks it to stop.
using Avancement = std::function<bool(std::size_t lignes)>;

// The dialog appears only for a job still running after this long, so short jobs show nothing.
inline constexpr int DELAI_DIALOGUE_PROGRESSION_MS = 500;

// Runs `travail` on a worker thread and returns when it has ended; the job must not touch Qt.
// Meanwhile the interface keeps drawing but takes no input; after the delay the dialog titled
// `titre` shows "Lignes lues : {n}" and "❌ Annuler" (also Escape or the close button), which makes
// the next call of the progress callback answer false. Message boxes are the caller's, after the
// return, on the interface thread. An exception of the job is thrown again here.
void executer_avec_progression(QWidget* parent, const std::string& titre,
                               const std::function<void(const Avancement&)>& travail);

}  // namespace korvalis
