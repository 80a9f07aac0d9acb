cmake_minimum_required(VERSION 3.25)
# LIBRARY holds every object of the library but the assignment's printing
# edges; it linked with --no-undefined, so nothing in it calls them. Unless
# BOUNDS_PRINT (the bound checks of the sanitizer builds print and abort), it
# must not reach the standard streams or end the process either: those
# belong to the edges alone.
execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY}
  OUTPUT_VARIABLE nm_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
if(BOUNDS_PRINT)
  return()
endif()
set(forbidden stdout stderr printf fprintf vfprintf puts fputs fputc putc putchar fwrite perror
  exit _exit _Exit quick_exit abort)
string(REPLACE "\n" ";" nm_lines "${nm_out}")
set(found)
foreach(line IN LISTS nm_lines)
  if(line MATCHES "^ *U +([^@ ]+)")
    if(CMAKE_MATCH_1 IN_LIST forbidden)
      list(APPEND found ${CMAKE_MATCH_1})
    endif()
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "the library without its printing edges still uses: ${found}")
endif()
