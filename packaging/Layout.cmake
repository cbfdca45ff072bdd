# Where an installed Tasklume keeps its files, shared by the build, the
# install rules and the uninstall script.
#
# The program keeps its data beside its executable, so everything it ships
# goes into one program folder the user may write to: <prefix>/share/tasklume
# (for a per-user install ~/.local/share/tasklume). The user's own files
# live there too and are never installed, replaced or removed.

# Shipped beside the executable: the fallbacks of the two data files and the
# reminder sound. The help pages go into the folder "help" beside them.
set(TASKLUME_SUPPLIED_FILES DefaultTasks.xml Backup.xml Beep.wav)
# What the program writes there for its user.
set(TASKLUME_USER_FILES Tasks.xml Data.xml)
# The name of the executable, the launcher, the desktop entry and the icons.
set(TASKLUME_PROGRAM_NAME tasklume)
