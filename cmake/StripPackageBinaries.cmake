# Run by cpack on the staged files before it packs them: the programs lose
# their symbols and the .comment and .note sections, as Debian's own
# packages do.
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*/bin/*")
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_TWINLACE_STRIP} --strip-unneeded --remove-section=.comment --remove-section=.note
                          ${program} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Cannot strip ${program}")
  endif()
endforeach()
