// The clips the codec tests make once and keep: where two makers of one clip overlap (test
// programs run side by side), the clip put in place first stays and no part is left behind.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <dirent.h>
#include <stdio.h>
#include <unistd.h>

#include "codec_test_util.h"

namespace {

bool WriteText(const std::string& path, const char* text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of the folder whose names start with `prefix`.
int FilesStartingWith(const std::string& folder, const std::string& prefix)
{
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            n += std::string(e->d_name).rfind(prefix, 0) == 0;
        closedir(d);
    }
    return n;
}

struct Maker {
    std::string name;
    std::string placedInside;  // what the maker that overlaps this one returned
};

}  // namespace

TEST(ClipCache, AClipPutInPlaceWhileAnotherMakerWritesItsOwnStays)
{
    const std::string name = "clip_cache_test_" + std::to_string(getpid()) + ".txt";
    Maker maker{name, std::string()};
    // The first maker writes its part; before it is put in place a second maker makes the same
    // clip (other bytes) and puts it in place first.
    const std::string path = codectest::CachedClip(
        name,
        [](const std::string& part, const void* a) {
            Maker* m = static_cast<Maker*>(const_cast<void*>(a));
            m->placedInside = codectest::CachedClip(
                m->name, [](const std::string& p, const void*) { return WriteText(p, "second maker"); }, nullptr);
            return WriteText(part, "first maker");
        },
        &maker);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path, maker.placedInside);
    EXPECT_EQ("second maker", ReadText(path)) << "a clip in place was replaced by a later one";
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string stem = name.substr(0, name.rfind('.'));
    EXPECT_EQ(1, FilesStartingWith(folder, stem)) << "a maker's part was left in " << folder;
    remove(path.c_str());
}
