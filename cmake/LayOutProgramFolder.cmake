# Lays out the program folder beside the executables: every shipped file is
# copied when it changed; the settings files (*.cfg) are made from their
# templates (*.qwd) only when missing, so a user's settings survive rebuilds.
# Usage: cmake -DSRC=<programdir> -DDEST=<bin> -P LayOutProgramFolder.cmake
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
foreach(f IN LISTS files)
  get_filename_component(name ${f} NAME)
  if(name MATCHES "^\\.")
    continue()
  endif()
  get_filename_component(dir ${DEST}/${f} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${SRC}/${f} ${DEST}/${f} ONLY_IF_DIFFERENT)
endforeach()
file(GLOB templates ${SRC}/*.qwd)
foreach(t IN LISTS templates)
  get_filename_component(base ${t} NAME_WE)
  if(NOT EXISTS ${DEST}/${base}.cfg)
    file(COPY_FILE ${t} ${DEST}/${base}.cfg)
  endif()
endforeach()
