# cmake -DOUTPUT=<file> -DINPUTS=<a;b;...> -P ConcatFiles.cmake
# Writes the input files back to back into OUTPUT (a library of the tool
# chain is object modules back to back).
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${INPUTS} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "cannot write ${OUTPUT}")
endif()
