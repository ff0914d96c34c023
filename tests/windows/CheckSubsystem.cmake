# Fails unless every program in PROGRAMS is marked for the Windows GUI subsystem in its
# headers, as OBJDUMP (the toolchain's objdump) reads them.
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${OBJDUMP} -p ${program}
                  OUTPUT_VARIABLE headers ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${program}: ${errors}")
  endif()
  if(NOT headers MATCHES "\nSubsystem[ \t]+([0-9a-fA-F]+)[ \t]+([^\n]*)")
    message(FATAL_ERROR "${program} names no subsystem.")
  endif()
  if(NOT CMAKE_MATCH_1 EQUAL 2)
    message(FATAL_ERROR "${program} is a ${CMAKE_MATCH_2} program, not a Windows GUI one.")
  endif()
  message(STATUS "${program}: ${CMAKE_MATCH_2}")
endforeach()
