// The export's frame pipeline and its encoder stream, with fakes: frames come out in order
// whatever order the workers finish in, no more than the allowed number is held, the first
// failure stops the rest; the stream hands the bytes to a reader process and survives a reader
// that stops early.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "app/export_encoder_stream.h"
#include "app/export_pipeline.h"
#include "test_support.h"

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The number counts from 1 and the index from 0. The number is also painted into the first
// channel, modulo 256, so that a rendered byte can be traced to its frame: frame 7 has index 6 and
// pixels of 7.
ExportFrame MakeFrame(int number) {
    ExportFrame f;
    f.number = number;
    f.index = number - 1;
    f.picture = cv::Mat(4, 4, CV_8UC3, cv::Scalar(number % 256, 0, 0));
    f.mask = cv::Mat(4, 4, CV_8UC1, cv::Scalar(0));
    return f;
}

// Renders into the frame's number and waits a random time, so that workers finish out of order.
ExportPipeline::RenderFunction SlowRender(std::atomic<int>* renderedCount = nullptr) {
    return [renderedCount](ExportFrame& f, std::vector<unsigned char>& bytes) {
        // Each worker thread gets its own generator, seeded from its thread id, because a
        // std::mt19937 may not be shared between threads without a lock.
        thread_local std::mt19937 random(std::hash<std::thread::id>()(std::this_thread::get_id()));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        // Read from the picture, not from the number, so that the write check proves that picture
        // and number stayed together.
        bytes.assign(1, static_cast<unsigned char>(f.picture.at<cv::Vec3b>(0, 0)[0]));
        if (renderedCount) ++*renderedCount;
        return true;
    };
}

TEST(ExportPipelineTest, FramesAreWrittenInOrderAndTheHeldFramesAreBounded) {
    struct Case {
        int workers, capacity;
    } cases[] = {{1, 1}, {2, 3}, {4, 2}, {3, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.capacity << " held");
        std::vector<int> written;
        std::atomic<int> mostSeen{0};
        // The write function needs the pipeline, which does not exist yet when the lambda is made.
        // The pointer is set before the first Push, so no frame can be written while it is null.
        ExportPipeline* self = nullptr;
        ExportPipeline pipeline(c.workers, c.capacity, SlowRender(),
                                [&](const ExportFrame& f, const std::vector<unsigned char>& bytes) {
                                    EXPECT_EQ(bytes.size(), 1u);
                                    EXPECT_EQ(bytes[0], f.number % 256) << "the frame's own bytes";
                                    // A plain vector without a lock: the test relies on the
                                    // pipeline writing one frame at a time and on Finish returning
                                    // after the last write.
                                    written.push_back(f.number);
                                    mostSeen = std::max(mostSeen.load(), self->Held());
                                    return true;
                                });
        self = &pipeline;
        // Sixty frames go through room for as little as one, so Push has to wait for room rather
        // than refuse.
        for (int n = 1; n <= 60; ++n) ASSERT_TRUE(pipeline.Push(MakeFrame(n)));
        EXPECT_TRUE(pipeline.Finish());
        ASSERT_EQ(written.size(), 60u);
        for (int n = 1; n <= 60; ++n) EXPECT_EQ(written[n - 1], n);
        EXPECT_LE(pipeline.MostHeld(), c.capacity);
        EXPECT_LE(mostSeen.load(), c.capacity);
        EXPECT_EQ(pipeline.Failed(), ExportPipeline::NONE);
        EXPECT_EQ(pipeline.FailedIndex(), -1);
    }
}

TEST(ExportPipelineTest, TheFirstFailureStopsTheFramesAfterIt) {
    struct Case {
        const char* label;
        // A positive failRender makes the render of that frame return false, a negative one makes
        // it throw, and 0 leaves that stage alone.
        int failRender, failWrite;
        ExportPipeline::Failure expected;
    } cases[] = {{"render", 7, 0, ExportPipeline::RENDER_FAILED},
                 {"write", 0, 5, ExportPipeline::WRITE_FAILED},
                 {"render throws", -9, 0, ExportPipeline::RENDER_FAILED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<int> written;
        ExportPipeline pipeline(
            2, 3,
            [&](ExportFrame& f, std::vector<unsigned char>& bytes) {
                // With failRender -9 this is true for frame 9. With 7 or 0 it compares with -7 or
                // 0, which no frame has, as the numbers start at 1.
                if (f.number == -c.failRender) throw std::runtime_error("broken");
                bytes.assign(1, 0);
                return f.number != c.failRender;
            },
            [&](const ExportFrame& f, const std::vector<unsigned char>&) {
                written.push_back(f.number);
                return f.number != c.failWrite;
            });
        int pushed = 0;
        for (int n = 1; n <= 200; ++n) {
            if (!pipeline.Push(MakeFrame(n))) break;
            pushed = n;
        }
        EXPECT_LT(pushed, 200) << "Push refuses frames after the failure";
        EXPECT_FALSE(pipeline.Finish());
        EXPECT_EQ(pipeline.Failed(), c.expected);
        const int failed = c.failRender ? std::abs(c.failRender) : c.failWrite;
        EXPECT_EQ(pipeline.FailedIndex(), failed - 1);
        ASSERT_FALSE(written.empty());
        // The write function notes the number before it returns false, so a write failing on 5
        // ends the list with 5. A render failing on 7 ends it with 6, even if the other worker has
        // rendered 8 by then.
        EXPECT_EQ(written.back(), c.failWrite ? failed : failed - 1) << "nothing after the failed frame is written";
    }
}

TEST(ExportPipelineTest, AbortDropsTheFramesNotWritten) {
    std::atomic<int> rendered{0};
    std::vector<int> written;
    ExportPipeline pipeline(2, 4, SlowRender(&rendered), [&](const ExportFrame& f, const std::vector<unsigned char>&) {
        written.push_back(f.number);
        return true;
    });
    for (int n = 1; n <= 10; ++n) ASSERT_TRUE(pipeline.Push(MakeFrame(n)));
    pipeline.Abort();
    EXPECT_FALSE(pipeline.Push(MakeFrame(11)));
    EXPECT_EQ(pipeline.Held(), 0);
    // How many frames were written before the abort depends on timing, so the check is that they
    // form an unbroken run from 1. The list is read without a lock, so Abort must not return while
    // a write is going on.
    for (size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], static_cast<int>(i) + 1);
    EXPECT_FALSE(pipeline.Finish()) << "an aborted export is not complete";
}

// The prepare stage runs on several threads at once, each frame on one lane, however long each
// frame takes (a fake detector that is slower on some frames); the frames are settled in frame
// order with the faces of their own preparation, rendered after it and written in order; a failed
// preparation or settle is reported as such; TryPush never waits longer than asked while the
// pipeline is full.
TEST(ExportPipelineTest, FramesArePreparedAtOnceSettledInOrderAndTryPushDoesNotWaitForRoom) {
    // The capacity exceeds the number of preparers in each case: the consumer is stuck at first,
    // and the lanes can be filled at once only if that many frames fit.
    struct Case {
        int preparers, workers, capacity;
    } cases[] = {{1, 1, 2}, {2, 1, 5}, {3, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preparers << " preparers");
        std::mutex lanesMutex;
        std::vector<std::set<int>> framesOfLane(static_cast<size_t>(c.preparers));
        std::vector<int> settled, written;
        std::atomic<int> preparingNow{0}, badLanes{0};
        std::atomic<bool> release{false};
        ExportPipeline pipeline(
            c.workers, c.capacity, c.preparers,
            [&](ExportFrame& f, int lane) {
                const int now = ++preparingNow;
                if (lane < 0 || lane >= c.preparers || now > c.preparers) ++badLanes;
                {
                    std::lock_guard<std::mutex> guard(lanesMutex);
                    if (lane >= 0 && lane < c.preparers) framesOfLane[static_cast<size_t>(lane)].insert(f.number);
                }
                // The first frames wait until every lane has one (they run at once), then every
                // third frame takes long, so that later frames are done before it.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                // The 20 second limit keeps a pipeline that prepares one frame at a time from
                // hanging here; the MostPreparing check below then fails.
                while (f.number <= c.preparers && preparingNow < c.preparers && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // With two lanes, frames 5 and 6 can be done while 4 is still in work, yet 4 must
                // be settled first.
                std::this_thread::sleep_for(std::chrono::milliseconds(f.number % 3 == 1 ? 12 : 1));
                f.faces = f.number * 10;
                f.detected = true;
                --preparingNow;
                return true;
            },
            [&](ExportFrame& f) {
                settled.push_back(f.number);
                EXPECT_EQ(f.faces, f.number * 10) << "settled with the faces of its own preparation";
                return true;
            },
            [&](ExportFrame& f, std::vector<unsigned char>& bytes) {
                EXPECT_EQ(f.faces, f.number * 10) << "rendered after its preparation";
                bytes.assign(1, static_cast<unsigned char>(f.number));
                return true;
            },
            [&](const ExportFrame& f, const std::vector<unsigned char>& bytes) {
                while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a stuck consumer
                EXPECT_EQ(bytes, std::vector<unsigned char>(1, static_cast<unsigned char>(f.number)));
                written.push_back(f.number);
                return true;
            });
        const int frames = 30;
        int n = 1;
        ExportFrame frame = MakeFrame(n);
        int full = 0;
        while (n <= frames) {
            // Waits up to 5 ms for room. The frame is replaced by the next one on ACCEPTED;
            // otherwise the loop offers the same one again.
            const ExportPipeline::PushResult r = pipeline.TryPush(frame, 5);
            ASSERT_NE(r, ExportPipeline::STOPPED);
            if (r == ExportPipeline::ACCEPTED) {
                frame = MakeFrame(++n);
            } else if (++full == 20) {
                // The consumer has written nothing so far, so the pipeline fills up and TryPush
                // keeps refusing. The twentieth refusal comes once, and lets the consumer go on.
                EXPECT_EQ(frame.number, n) << "a frame not taken stays with the caller";
                EXPECT_FALSE(pipeline.WaitWritten(5));
                release = true;  // the consumer goes on
            }
        }
        // Needed if the loop ended before twenty refusals: with the consumer still stuck, Finish
        // would not return.
        release = true;
        EXPECT_TRUE(pipeline.Finish());
        std::vector<int> inOrder;
        for (int k = 1; k <= frames; ++k) inOrder.push_back(k);
        EXPECT_EQ(settled, inOrder);
        EXPECT_EQ(written, inOrder);
        EXPECT_EQ(badLanes.load(), 0) << "a lane number out of range, or more frames at once than lanes";
        EXPECT_EQ(pipeline.MostPreparing(), c.preparers) << "the lanes detect at once";
        std::set<int> all;
        for (const std::set<int>& lane : framesOfLane) {
            for (int k : lane) {
                EXPECT_TRUE(all.insert(k).second) << "frame " << k << " prepared twice";
            }
            EXPECT_FALSE(lane.empty()) << "every lane works";
        }
        EXPECT_EQ(all.size(), static_cast<size_t>(frames));
    }

    struct Failing {
        const char* label;
        // Picks the stage that refuses frame 3, while the other one accepts all frames. Both are
        // reported as PREPARE_FAILED.
        bool inPrepare;
    } failings[] = {{"prepare", true}, {"settle", false}};
    for (const Failing& c : failings) {
        SCOPED_TRACE(c.label);
        std::vector<int> written;
        ExportPipeline failing(
            1, 4, 2, [&](ExportFrame& f, int) { return !c.inPrepare || f.number != 3; },
            [&](ExportFrame& f) { return c.inPrepare || f.number != 3; },
            [](ExportFrame&, std::vector<unsigned char>& bytes) {
                bytes.assign(1, 0);
                return true;
            },
            [&](const ExportFrame& f, const std::vector<unsigned char>&) {
                written.push_back(f.number);
                return true;
            });
        for (int k = 1; k <= 50 && failing.Push(MakeFrame(k)); ++k) {
        }
        EXPECT_FALSE(failing.Finish());
        EXPECT_EQ(failing.Failed(), ExportPipeline::PREPARE_FAILED);
        EXPECT_EQ(failing.FailedIndex(), 2);
        // Frame 3 may fail in preparation before 1 and 2 are written; those two must still be
        // written.
        EXPECT_EQ(written, (std::vector<int>{1, 2})) << "nothing from the failed frame on is written";
    }
}

class ExportEncoderStreamTest : public ::testing::Test {
protected:
    std::string Pipe() const { return folder.file("_plovex_image_stream"); }
    vptest::TempDir folder;
};

TEST_F(ExportEncoderStreamTest, TheReaderGetsEveryByteInOrder) {
    ExportEncoderStream stream;
    std::string error;
    // cat opens the pipe like a file and copies it to its standard output, which Finish hands back
    // as the output.
    ASSERT_TRUE(stream.Start({"cat", Pipe()}, Pipe(), &error)) << error;
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        // Chunks of 3000 to 3049 bytes, each of one letter and different from its neighbours, so
        // that a lost, doubled or swapped chunk changes the text.
        std::vector<unsigned char> chunk(3000 + i, static_cast<unsigned char>('a' + i % 26));
        expected.append(chunk.begin(), chunk.end());
        ASSERT_TRUE(stream.Write(chunk.data(), chunk.size()));
    }
    const ProcessResult r = stream.Finish();
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.output, expected);
    EXPECT_FALSE(Exists(Pipe())) << "the pipe is removed";
}

TEST_F(ExportEncoderStreamTest, AReaderThatStopsOrNeverReadsFailsTheWrites) {
    struct Case {
        const char* label;
        std::vector<std::string> argv;
    } cases[] = {{"reads one byte and ends", {"head", "-c", "1", Pipe()}},
                 {"never opens the pipe", {"false"}},
                 {"cannot start", {"/nonexistent/veilpix-encoder"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ExportEncoderStream stream;
        std::string error;
        // Start succeeds even for a program that cannot be started; that failure shows in the
        // writes.
        ASSERT_TRUE(stream.Start(c.argv, Pipe(), &error)) << error;
        const std::vector<unsigned char> chunk(1 << 16, 'x');
        bool failed = false;
        // The first writes can succeed while the pipe has room. 200 chunks of 65536 bytes are 12.5
        // MiB, far more than the pipe holds, so one of them has to meet the missing reader.
        for (int i = 0; i < 200 && !failed; ++i) failed = !stream.Write(chunk.data(), chunk.size());
        EXPECT_TRUE(failed) << "the program is still here and the write failed";
        stream.Finish();
    }
}

TEST_F(ExportEncoderStreamTest, FinishWithoutAByteAndAbortEndTheReader) {
    {
        ExportEncoderStream stream;
        ASSERT_TRUE(stream.Start({"cat", Pipe()}, Pipe(), nullptr));
        // Opening a pipe for reading waits until a writer opens it, so the stream has to open its
        // end even without a byte, or cat would not see the end of the input.
        const ProcessResult r = stream.Finish();
        EXPECT_TRUE(r.ok()) << "the reader saw an empty input: " << r.error;
        EXPECT_EQ(r.output, "");
    }
    {
        ExportEncoderStream stream;
        ASSERT_TRUE(stream.Start({"cat", Pipe()}, Pipe(), nullptr));
        const unsigned char byte = 'x';
        ASSERT_TRUE(stream.Write(&byte, 1));
        stream.Abort();
    }
    EXPECT_FALSE(Exists(Pipe()));
}

// WaitEnded waits for the reader's end at most as long as it is given: false while the reader
// still waits for its input, true as soon as it ended after the input was closed.
TEST_F(ExportEncoderStreamTest, WaitEndedTellsTheReadersEnd) {
    ExportEncoderStream stream;
    ASSERT_TRUE(stream.Start({"cat", Pipe()}, Pipe(), nullptr));
    const unsigned char byte = 'x';
    ASSERT_TRUE(stream.Write(&byte, 1));
    // cat has its byte but sees no end of input while the stream keeps its end of the pipe open,
    // so the 30 ms run out.
    EXPECT_FALSE(stream.WaitEnded(30)) << "the reader waits for more input";
    EXPECT_TRUE(stream.Running());
    stream.CloseInput();
    EXPECT_TRUE(stream.WaitEnded(30000)) << "the reader ended once its input was closed";
    EXPECT_FALSE(stream.Running());
    EXPECT_TRUE(stream.WaitEnded(0));
    const ProcessResult r = stream.Finish();
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.output, "x");
}

// A reader that opens the pipe and never reads (a stuck encoder): a write waits for room only
// until Cancel, and Abort ends the reader (a stopped process too) without waiting for it to read.
TEST_F(ExportEncoderStreamTest, AStuckReaderIsCancelledAndEnded) {
    struct Case {
        const char* label;
        // The first exec opens the pipe and keeps it open unread. The last one turns the shell
        // into sleep under the same process id, so Abort meets the process that holds the pipe. A
        // stopped process does not act on SIGTERM until it is continued, but SIGKILL ends it.
        const char* script;  // $0 is the pipe
    } cases[] = {{"reader that never reads", "exec 3<\"$0\"; exec sleep 1000"},
                 {"reader stopped with SIGSTOP", "exec 3<\"$0\"; kill -STOP $$; exec sleep 1000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ExportEncoderStream stream;
        ASSERT_TRUE(stream.Start({"sh", "-c", c.script, Pipe()}, Pipe(), nullptr));
        const std::vector<unsigned char> chunk(8 << 20, 'x');  // more than the pipe holds (1 MB at most)
        std::atomic<bool> returned{false}, result{true};
        // Write blocks, so it needs a thread of its own; Cancel is called from this one.
        std::thread writer([&] {
            result = stream.Write(chunk.data(), chunk.size());
            returned = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(returned) << "the write waits while the reader does not read";
        EXPECT_TRUE(stream.Running());
        // Cancel has to come before join, which would otherwise wait for a write that cannot end.
        stream.Cancel();
        writer.join();
        EXPECT_FALSE(result) << "a cancelled write fails";
        stream.Abort();
        EXPECT_FALSE(stream.Running()) << "the stuck reader was ended";
        EXPECT_FALSE(Exists(Pipe()));
    }
}

// The parent folder does not exist, so the pipe cannot be created. Unlike a program that cannot be
// started, this makes Start itself return false, with the path in the error.
TEST_F(ExportEncoderStreamTest, APipeThatCannotBeMadeIsReported) {
    ExportEncoderStream stream;
    std::string error;
    EXPECT_FALSE(stream.Start({"cat"}, folder.file("missing/folder/pipe"), &error));
    EXPECT_NE(error.find("missing/folder/pipe"), std::string::npos) << error;
}

}  // namespace
