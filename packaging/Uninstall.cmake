# Removes an installed Tasklume and keeps the user's data:
#   cmake -D TASKLUME_PREFIX=<prefix> -P packaging/Uninstall.cmake
# Removes the executable, the supplied files, help/, the launcher, the
# desktop entry, the icons and the log-on entries that start this program.
# The user's Tasks.xml and Data.xml, their dated copies and anything else the
# user put in the program folder stay; the folder goes only when empty.

if(NOT TASKLUME_PREFIX)
  message(FATAL_ERROR "Give the install prefix: cmake -D TASKLUME_PREFIX=<prefix> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/Layout.cmake")

set(prefix "${TASKLUME_PREFIX}")
set(folder "${prefix}/share/${TASKLUME_PROGRAM_NAME}")
set(executable "${folder}/${TASKLUME_PROGRAM_NAME}")

function(remove_path path)
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE_RECURSE "${path}")
  endif()
endfunction()

# A log-on entry is removed only when it starts this very program.
function(remove_log_on_entry autostart_folder)
  set(entry "${autostart_folder}/Tasklume.desktop")
  if(NOT EXISTS "${entry}")
    return()
  endif()
  file(STRINGS "${entry}" exec_lines REGEX "^Exec=")
  string(FIND "${exec_lines}" "${executable}" found)
  if(found GREATER_EQUAL 0)
    remove_path("${entry}")
  endif()
endfunction()

remove_path("${prefix}/bin/${TASKLUME_PROGRAM_NAME}")
remove_path("${prefix}/share/applications/${TASKLUME_PROGRAM_NAME}.desktop")
file(GLOB icons
     "${prefix}/share/icons/hicolor/*/apps/${TASKLUME_PROGRAM_NAME}.png"
     "${prefix}/share/icons/hicolor/*/apps/${TASKLUME_PROGRAM_NAME}.svg")
foreach(icon IN LISTS icons)
  remove_path("${icon}")
endforeach()

set(config_home "$ENV{XDG_CONFIG_HOME}")
if(NOT config_home)
  set(config_home "$ENV{HOME}/.config")
endif()
remove_log_on_entry("${config_home}/autostart")
set(config_dirs "$ENV{XDG_CONFIG_DIRS}")
if(NOT config_dirs)
  set(config_dirs "/etc/xdg")
endif()
string(REPLACE ":" ";" config_dirs "${config_dirs}")
list(GET config_dirs 0 system_config)
remove_log_on_entry("${system_config}/autostart")

remove_path("${executable}")
foreach(file IN LISTS TASKLUME_SUPPLIED_FILES)
  remove_path("${folder}/${file}")
endforeach()
remove_path("${folder}/help")

if(IS_DIRECTORY "${folder}")
  file(GLOB left RELATIVE "${folder}" "${folder}/*" "${folder}/.*")
  if(left)
    list(JOIN left ", " left_text)
    message(STATUS "Tasklume is removed. Your tasks and settings are kept in ${folder} (${left_text}). "
                   "Install Tasklume again to go on with them, or delete that folder to remove them too.")
  else()
    file(REMOVE_RECURSE "${folder}") # empty: nothing of the user's goes with it
    message(STATUS "Tasklume is removed. It left no data behind.")
  endif()
else()
  message(STATUS "Tasklume is removed. It left no data behind.")
endif()
