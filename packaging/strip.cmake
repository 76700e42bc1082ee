# Run by CPack on the staged files before it packs them: the programs lose
# their symbols and the sections that only name the compiler, as Debian's
# dh_strip strips them.
file(GLOB_RECURSE c3_programs LIST_DIRECTORIES false
  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
if(NOT c3_programs)
  message(FATAL_ERROR "strip.cmake: no programs under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program ${c3_programs})
  execute_process(
    COMMAND "${CPACK_C3_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
    RESULT_VARIABLE c3_result)
  if(NOT c3_result EQUAL 0)
    message(FATAL_ERROR "strip.cmake: cannot strip ${program}")
  endif()
endforeach()
