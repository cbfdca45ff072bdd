# Writes the desktop entry of an installed Tasklume. Runs at install time,
# when the prefix is known, because the entry names the program by its full
# path: a per-user prefix such as ~/.local/bin is often not on the PATH of
# the desktop session.
#
# Expects TASKLUME_DESKTOP_TEMPLATE, TASKLUME_DESKTOP_FILE (where to write,
# DESTDIR included) and TASKLUME_EXECUTABLE (the installed program's path as
# it will run, without DESTDIR).

# The desktop entry's quoting of an Exec argument: inside double quotes a
# double quote, backquote, dollar sign and backslash are escaped with a
# backslash; the string escaping of the file then doubles every backslash;
# a percent sign is written twice, so that it is not taken for a field code.
function(tasklume_exec_argument path result)
  set(quoted "${path}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(${result} "\"${quoted}\"" PARENT_SCOPE)
endfunction()

# TryExec is a plain string value: only its backslashes are escaped.
function(tasklume_string_value text result)
  string(REPLACE "\\" "\\\\" escaped "${text}")
  set(${result} "${escaped}" PARENT_SCOPE)
endfunction()

tasklume_exec_argument("${TASKLUME_EXECUTABLE}" TASKLUME_DESKTOP_EXEC)
tasklume_string_value("${TASKLUME_EXECUTABLE}" TASKLUME_DESKTOP_TRYEXEC)
message(STATUS "Installing: ${TASKLUME_DESKTOP_FILE}")
configure_file("${TASKLUME_DESKTOP_TEMPLATE}" "${TASKLUME_DESKTOP_FILE}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${TASKLUME_DESKTOP_FILE}")
