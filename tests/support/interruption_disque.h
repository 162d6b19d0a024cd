#pragma once
// A process that dies at its n-th write to disk, as a kill or a power cut would end it: a SQLite VFS
// over the default one counts the writes, truncations, syncs and deletions of every connection
// opened after it is installed, and ends the process at once, without any clean-up, when the
// count reaches the limit. For the tests that check what a kill leaves behind.
namespace korvalis::test {

// Makes the counting VFS the default (once per process) and starts counting from zero; `limite` 0
// only counts.
void interrompre_a_l_ecriture(int limite);
// The writes counted since the last call above.
int ecritures_comptees();

}  // namespace korvalis::test
