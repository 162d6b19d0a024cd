# The layers of the small tree beside this file, as CMakeLists.txt writes the real table.
set(KORVALIS_COUCHES "bas;gauche droite;haut")
