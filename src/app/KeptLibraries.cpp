// Built into the program only with TASKLUME_SANITIZE: a library once loaded
// stays loaded to the end, whoever asks to unload it.
//
// LeakSanitizer looks for leaks at exit. A system library unloaded before
// then (Mesa's driver and its helpers go when Qt's Wayland plugin ends EGL)
// takes with it the globals that still held its memory and the names of its
// frames: its live memory shows as "Direct leak ... (<unknown module>)",
// which no suppression can name, since GCC's LeakSanitizer matches no entry
// against a library that is gone. Kept loaded, that memory stays reachable
// and its frames keep their library's name (see tests/lsan.supp).
//
// The program's own definition takes the place of the C library's for every
// library that calls dlclose (the link exports it); the libraries' ends run
// at exit all the same.
extern "C" int dlclose(void* handle) {
    static_cast<void>(handle);
    return 0;
}
