// ThreadSanitizer sees only the code built with it. Qt comes from the distribution without
// instrumentation, so the hand-offs that Qt makes between its own threads (thread start and
// end, wait conditions, its private allocations) look like races inside Qt; its mutexes are
// futexes that ThreadSanitizer cannot see. Qt Gui and Widgets start threads of their own for
// text rendering. The same holds for GLib, whose event-loop wake-up descriptors Qt's
// dispatcher writes and closes under those mutexes. Those reports are suppressed; races in
// our own code are still reported.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so\n"
           "race:libQt6Network.so\n"
           "race:libQt6Gui.so\n"
           "race:libQt6Widgets.so\n"
           "race:libglib-2.0.so\n";
}
