# Runs at install time, before anything is copied: when an earlier install
# left the user's data files in the program folder, each gets a dated copy
# beside it, named like the copies the program keeps of an unreadable file
# ("Tasks.xml.before-install-20261216-093000"). The files themselves are
# never installed, so they stay as they are.
#
# Expects TASKLUME_PROGRAM_FOLDER (DESTDIR included) and TASKLUME_USER_FILES.

string(TIMESTAMP tasklume_stamp "%Y%m%d-%H%M%S")
foreach(tasklume_name IN LISTS TASKLUME_USER_FILES)
  set(tasklume_file "${TASKLUME_PROGRAM_FOLDER}/${tasklume_name}")
  if(NOT EXISTS "${tasklume_file}" OR IS_DIRECTORY "${tasklume_file}")
    continue()
  endif()
  set(tasklume_stem "${tasklume_file}.before-install-${tasklume_stamp}")
  set(tasklume_copy "${tasklume_stem}")
  set(tasklume_n 2)
  while(EXISTS "${tasklume_copy}" OR IS_SYMLINK "${tasklume_copy}")
    set(tasklume_copy "${tasklume_stem}-${tasklume_n}")
    math(EXPR tasklume_n "${tasklume_n} + 1")
  endwhile()
  file(COPY_FILE "${tasklume_file}" "${tasklume_copy}" RESULT tasklume_result)
  if(NOT tasklume_result STREQUAL "0")
    message(FATAL_ERROR "Can not keep a copy of ${tasklume_file} (${tasklume_result}); "
                        "nothing was installed. Free some space or check the folder's rights, then try again.")
  endif()
  message(STATUS "Kept a copy of your ${tasklume_name}: ${tasklume_copy}")
endforeach()
