# One warning list for every target of the project.
set(KAFRAN_WARNINGS
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
    -Wsuggest-override)

option(KAFRAN_WERROR "Treat warnings as errors" OFF)
if(KAFRAN_WERROR)
  list(APPEND KAFRAN_WARNINGS -Werror)
endif()

option(KAFRAN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

function(kafran_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE ${KAFRAN_WARNINGS})
  if(WIN32)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      kafran_windows_executable(${target})
    endif()
  endif()
endfunction()
