/* Loaded into Tasklume by scripts/screenshots.sh (LD_PRELOAD): the program
 * chooses the look of its menus by the system's version, so the pictures of
 * each look are taken with the program seeing a system that has it. Every
 * question for the system's names is answered as usual, except that the
 * release is the one in TASKLUME_SYSTEM_RELEASE (such as "5.1.0"). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/utsname.h>

int uname(struct utsname* names) {
    int (*system_uname)(struct utsname*) =
        (int (*)(struct utsname*))dlsym(RTLD_NEXT, "uname");
    const int result = system_uname(names);
    const char* release = getenv("TASKLUME_SYSTEM_RELEASE");
    if (result == 0 && release) {
        strncpy(names->release, release, sizeof names->release - 1);
        names->release[sizeof names->release - 1] = '\0';
    }
    return result;
}
