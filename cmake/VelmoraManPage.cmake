# Writes velmora(1), gzip-compressed as Debian wants manual pages, from the
# page the program prints itself:
#   cmake -DPROGRAM=<velmora> -DOUTPUT=<dir>/velmora.1.gz -P VelmoraManPage.cmake
get_filename_component(dir ${OUTPUT} DIRECTORY)
execute_process(COMMAND ${PROGRAM} --man-page OUTPUT_FILE ${dir}/velmora.1 RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${PROGRAM} --man-page failed: ${failed}")
endif()
file(ARCHIVE_CREATE OUTPUT ${OUTPUT} PATHS ${dir}/velmora.1 FORMAT raw COMPRESSION GZip)
