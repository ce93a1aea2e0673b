// ThreadSanitizer sees only the code built with it. Qt comes from the distribution without
// instrumentation, so the hand-offs that Qt makes between its own threads (thread start and
// end, wait conditions, its private allocations) look like races inside Qt. Those reports are
// suppressed (Core, Network, and Gui and Widgets, whose text rendering starts threads of its
// own); races in our own code are still reported. The same holds for GLib, which runs
// Qt's event loops: a QThread::quit() from the main thread writes to the wake-up descriptor
// of a worker's loop while, under Qt's own locks, that worker may be closing it on the way
// out.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so\n"
           "race:libQt6Network.so\n"
           "race:libQt6Gui.so\n"
           "race:libQt6Widgets.so\n"
           "race:libglib-2.0.so\n";
}
