#pragma once
// Why the Windows shell could not open or print a file. ShellExecute says it in its return value
// (a code of 32 or less), not through the thread's last error, which it leaves as it was.
#include <string>

namespace korvalis {

// The French text for a ShellExecute return code of 32 or less.
std::string message_shell_execute(long long code);

}  // namespace korvalis
