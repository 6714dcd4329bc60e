// Under the thread checker: the FFmpeg libraries are not instrumented, so the checker sees only
// the copies they make through the C library. Their slice threads hand out jobs through atomic
// counters it cannot see, so a slice written by one worker in one frame and by another in the
// next looks like a race to it; the libraries' own copies are left out of its reports.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libswscale.so\ncalled_from_lib:libavutil.so\ncalled_from_lib:libavcodec.so\n";
}
