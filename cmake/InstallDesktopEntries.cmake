cmake_policy(VERSION 3.25)
# Install-time script: writes the desktop entries with the installed
# program's path, then refreshes the MIME and desktop databases of the
# prefix (not for a staged install into DESTDIR, whose packager does that).
# Set by the install rules: QEN_DATA_SOURCE, QEN_STAGING, QEN_BINDIR, QEN_DATADIR.

# A program path as an Exec key wants it: quoted with its reserved
# characters escaped when it has any, then escaped as a desktop string.
function(qen_exec_path path out)
  if(path MATCHES "[^A-Za-z0-9/._+-]")
    string(REPLACE "\\" "\\\\" path "${path}")
    string(REPLACE "\"" "\\\"" path "${path}")
    string(REPLACE "`" "\\`" path "${path}")
    string(REPLACE "$" "\\$" path "${path}")
    set(path "\"${path}\"")
    string(REPLACE "\\" "\\\\" path "${path}")
  endif()
  string(REPLACE "%" "%%" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

if(IS_ABSOLUTE "${QEN_BINDIR}")
  set(bindir "${QEN_BINDIR}")
else()
  set(bindir "${CMAKE_INSTALL_PREFIX}/${QEN_BINDIR}")
endif()
if(IS_ABSOLUTE "${QEN_DATADIR}")
  set(datadir "${QEN_DATADIR}")
else()
  set(datadir "${CMAKE_INSTALL_PREFIX}/${QEN_DATADIR}")
endif()

# One staging folder per destination, so two installs at once never mix.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(QEN_STAGING "${QEN_STAGING}/${destination}")
file(MAKE_DIRECTORY "${QEN_STAGING}")
foreach(program IN ITEMS qen qen-qz)
  qen_exec_path("${bindir}/${program}" QEN_EXEC)
  file(READ "${QEN_DATA_SOURCE}/${program}.desktop.in" text)
  string(REPLACE "@QEN_EXEC@" "${QEN_EXEC}" text "${text}")
  file(WRITE "${QEN_STAGING}/${program}.desktop" "${text}")
  file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE
       FILES "${QEN_STAGING}/${program}.desktop")
endforeach()

if("$ENV{DESTDIR}" STREQUAL "")
  find_program(QEN_UPDATE_MIME update-mime-database)
  if(QEN_UPDATE_MIME)
    execute_process(COMMAND "${QEN_UPDATE_MIME}" "${datadir}/mime"
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT rc EQUAL 0)
      message(WARNING "update-mime-database ${datadir}/mime failed (${rc})")
    endif()
  endif()
  find_program(QEN_UPDATE_DESKTOP update-desktop-database)
  if(QEN_UPDATE_DESKTOP)
    execute_process(COMMAND "${QEN_UPDATE_DESKTOP}" "${datadir}/applications"
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT rc EQUAL 0)
      message(WARNING "update-desktop-database ${datadir}/applications failed (${rc})")
    endif()
  endif()
endif()
