# The layer check run on the small tree beside this file: it must fail, and name each fault with its
# file and line, and nothing that keeps the rules.
#   cmake -DVERIFICATEUR=cmake/verifier_couches.cmake -P tests/couches/verifier_refus.cmake
cmake_minimum_required(VERSION 3.25)
set(ici ${CMAKE_CURRENT_LIST_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -DRACINE=${ici}/arbre -DTABLE=${ici}/table.cmake -P ${VERIFICATEUR}
  RESULT_VARIABLE statut OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
if(statut EQUAL 0)
  message(FATAL_ERROR "the check passed a tree that breaks the layers:\n${sortie}")
endif()

set(attendues
  "bas/monte.cpp:2: includes haut/haut.h, but haut/ is above bas/"
  "gauche/de_cote.cpp:2: includes droite/droite.h, but droite/ and gauche/ share the line \"gauche droite\""
  "gauche/calcul.cpp:2: includes <QString>, a Qt header, in the Qt-free core"
  "gauche/calcul.cpp:3: includes gauche/ui_vue.h, a window header, in the Qt-free core"
  "sans_ligne/perdu.h:1: its folder has no line in the layer table"
  "5 include(s) break the layers")
foreach(ligne IN LISTS attendues)
  string(FIND "${sortie}" "${ligne}" position)
  if(position EQUAL -1)
    message(FATAL_ERROR "missing from the check's report: ${ligne}\n--- report:\n${sortie}")
  endif()
endforeach()
foreach(sain "bas/bas.h" "haut/haut.h" "gauche/ui_vue.h")
  string(FIND "${sortie}" "${sain}:" position)
  if(NOT position EQUAL -1)
    message(FATAL_ERROR "the check blamed ${sain}, which keeps the rules:\n${sortie}")
  endif()
endforeach()
