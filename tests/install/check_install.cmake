# Installs the build into a scratch prefix, then builds and runs a C consumer
# against it twice: through find_package(quorvex) and through pkg-config.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/cmake-consumer
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-consumer)
run(${WORK_DIR}/cmake-consumer/consumer)
message(STATUS "find_package consumer: ${last_output}")

# A 1.1 host records that it needs the node QUORVEX_1.1 of the unchanged
# SONAME, so that a 1.0 library is refused at load time.
run(objdump -p ${WORK_DIR}/cmake-consumer/consumer)
if(NOT last_output MATCHES "required from libquorvex\\.so\\.1:[^\n]*\n[^\n]*QUORVEX_1\\.1")
  message(FATAL_ERROR "the consumer does not require QUORVEX_1.1 of libquorvex.so.1:\n${last_output}")
endif()

file(GLOB_RECURSE pc_files ${prefix}/*/quorvex.pc)
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run(pkg-config --cflags --libs quorvex)
string(STRIP "${last_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(pkg-config --variable=libdir quorvex)
string(STRIP "${last_output}" libdir)
run(${C_COMPILER} ${SOURCE_DIR}/consumer.c -o ${WORK_DIR}/pc-consumer ${flags} -Wl,-rpath,${libdir})
run(${WORK_DIR}/pc-consumer)
message(STATUS "pkg-config consumer: ${last_output}")
