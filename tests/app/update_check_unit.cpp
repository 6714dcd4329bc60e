// The update check against a loopback HTTPS server made by the test (self-signed certificate
// trusted for the test only); no other address is ever contacted.
#include "app/update_check.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#ifndef VEILPIX_TEST_SOURCE_DIR
#define VEILPIX_TEST_SOURCE_DIR "."
#endif

namespace {

struct Server {
    pid_t pid = -1;
    int httpsPort = 0, httpPort = 0, stallPort = 0;
    std::string caFile;
};

class UpdateCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Both spellings are set because programs differ in which one they read. Without them a
        // proxy configured in the environment could take the requests meant for the loopback
        // server.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        folder = new vptest::TempDir();
        int out[2];
        if (::pipe(out) != 0) return;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            std::string script = std::string(VEILPIX_TEST_SOURCE_DIR) + "/update_server.py";
            const char* argv[] = {"/usr/bin/python3", script.c_str(), folder->path().c_str(), nullptr};
            ::execv(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::close(out[1]);
        // Stored even when fork failed and returned -1; the teardown tells that case apart by the
        // sign. The parent's copy of the write end is closed by now, so a child that exits early
        // ends the read below instead of leaving it waiting.
        server.pid = pid;
        FILE* in = ::fdopen(out[0], "r");
        char line[1024] = {};
        // Blocks until the server prints its first line, which is therefore also the signal that
        // its ports are ready. If python3 cannot be started, the child exits with 127, the pipe
        // ends, fgets returns null and caFile stays empty.
        if (in && std::fgets(line, sizeof line, in)) {
            char ca[900] = {};
            // The width 899 leaves one byte of ca for the terminating zero. The certificate path
            // is taken over only when all four fields were read, so a non-empty caFile means that
            // the ports are set too.
            if (std::sscanf(line, "READY %d %d %d %899s", &server.httpsPort, &server.httpPort, &server.stallPort,
                            ca) == 4)
                server.caFile = ca;
        }
        if (in) std::fclose(in);
    }

    static void TearDownTestSuite() {
        // The check matters: kill with pid -1 would signal every process the user may signal.
        // Waiting for the child reaps it and makes sure it has ended before its folder is deleted
        // below.
        if (server.pid > 0) {
            ::kill(server.pid, SIGTERM);
            ::waitpid(server.pid, nullptr, 0);
        }
        delete folder;
        folder = nullptr;
    }

    void SetUp() override {
        // An empty caFile is the mark of a failed start, so a machine without the tools skips
        // these tests instead of failing them.
        if (server.caFile.empty()) GTEST_SKIP() << "the loopback test server did not start (python3/openssl?)";
    }

    static UpdateCheckConfig Config(const std::string& path) {
        UpdateCheckConfig config;
        config.endpoint = "https://127.0.0.1:" + std::to_string(server.httpsPort) + path;
        config.downloadPage = "https://127.0.0.1:" + std::to_string(server.httpsPort) + "/download.php?software=veilpix";
        config.caFile = server.caFile;
        // Short limits keep the suite quick; the test of the stalled server derives its bounds
        // from the 2000 ms total.
        config.connectTimeoutMs = 1000;
        config.totalTimeoutMs = 2000;
        return config;
    }

    // Builds the path that makes the server answer with exactly these bytes. Every byte is
    // percent-encoded, so blanks, line breaks and an empty body need no special case: "1.0"
    // becomes "/text?b=%31%2E%30".
    static std::string Text(const std::string& body) {
        std::string encoded;
        // Read as unsigned so that a byte above 127 prints as two hex digits; a negative char
        // would widen to eight and be cut by the four-byte buffer.
        for (unsigned char c : body) {
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", c);
            encoded += buffer;
        }
        return "/text?b=" + encoded;
    }

    static Server server;
    static vptest::TempDir* folder;
};

Server UpdateCheck::server;
vptest::TempDir* UpdateCheck::folder = nullptr;

// Stands in for the user and the browser and records what was asked and opened. The hooks hold a
// pointer to this object, so it must outlive every check that uses them; `yes` is read when the
// question comes, not when the hooks are made.
struct Answer {
    bool yes = false;
    int asked = 0;
    wxString message;
    std::vector<std::string> opened;
    UpdateCheckHooks Hooks() {
        UpdateCheckHooks hooks;
        hooks.askUser = [this](const wxString& m) {
            ++asked;
            message = m;
            return yes;
        };
        hooks.openBrowser = [this](const std::string& url) { opened.push_back(url); };
        return hooks;
    }
};

}  // namespace

TEST_F(UpdateCheck, ResultCodesAgainstTheBuiltInVersion) {
    struct Case {
        const char* label;
        std::string path;
        const char* builtIn;
        int code;
    } cases[] = {
        {"newer patch", Text("1.0.1"), "1.0.0", UPDATE_DECLINED},
        {"equal", Text("1.0.0"), "1.0.0", UPDATE_NOT_NEWER},
        {"older", Text("0.9.9"), "1.0.0", UPDATE_NOT_NEWER},
        {"newer minor", Text("1.1.0"), "1.0.0", UPDATE_DECLINED},
        {"trailing line break", Text("1.0.1\n"), "1.0.0", UPDATE_INVALID_VERSION},
        {"leading blank", Text(" 1.0.1"), "1.0.0", UPDATE_INVALID_VERSION},
        {"trailing blank", Text("1.0.1 "), "1.0.0", UPDATE_INVALID_VERSION},
        {"two parts", Text("2.0"), "1.0.0", UPDATE_INVALID_VERSION},
        {"one part", Text("2"), "1.0.0", UPDATE_INVALID_VERSION},
        {"part beyond 32 bits", Text("1.0.2147483648"), "1.0.0", UPDATE_INVALID_VERSION},
        {"empty file", Text(""), "1.0.0", UPDATE_INVALID_VERSION},
        {"an injected settings line", Text("9.0.\nrecentVideo=/x\n.1"), "1.0.0", UPDATE_INVALID_VERSION},
        {"four parts compared by three", Text("1.2.3.4"), "1.2.0.9", UPDATE_NOT_NEWER},
        {"display version with a label", Text("1.0.1"), "1.0.0.beta6", UPDATE_INVALID_VERSION},
        {"not found", "/status/404", "1.0.0", UPDATE_NO_CONNECTION},
        {"server error", "/status/500", "1.0.0", UPDATE_NO_CONNECTION},
        {"redirect to https", "/redirect-https", "1.0.0", UPDATE_DECLINED},
        {"redirect to plain http refused", "/redirect-http", "1.0.0", UPDATE_NO_CONNECTION},
        {"read to the end of a chunked body", "/chunks", "1.0.0", UPDATE_DECLINED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Answer answer;
        // A fresh, empty remembered version for each case: otherwise an earlier offer of 1.0.1
        // would turn the later ones into UPDATE_NOT_NEWER.
        wxString last;
        EXPECT_EQ(RunUpdateCheck(Config(c.path), c.builtIn, &last, answer.Hooks()), c.code);
        // The answer is left at no, so an offer that is made ends as UPDATE_DECLINED. Every other
        // expected code must come about without a question.
        EXPECT_EQ(answer.asked, c.code == UPDATE_DECLINED ? 1 : 0);
        EXPECT_TRUE(answer.opened.empty());
    }
}

TEST_F(UpdateCheck, AcceptedOfferOpensTheDownloadPageAndIsRemembered) {
    Answer answer;
    answer.yes = true;
    wxString last;
    UpdateCheckConfig config = Config(Text("1.0.1"));
    EXPECT_EQ(RunUpdateCheck(config, "1.0.0", &last, answer.Hooks()), UPDATE_ACCEPTED);
    // The check writes the offered version back through the pointer, and the next calls depend on
    // that value.
    EXPECT_EQ(last, "1.0.1");
    EXPECT_EQ(answer.message, UpdateOfferMessage("1.0.1"));
    EXPECT_NE(answer.message.find("(1.0.1)"), wxString::npos);
    ASSERT_EQ(answer.opened.size(), 1u);
    EXPECT_EQ(answer.opened[0], config.downloadPage);
    // The same version is not offered again; a newer one is.
    Answer second;
    EXPECT_EQ(RunUpdateCheck(config, "1.0.0", &last, second.Hooks()), UPDATE_NOT_NEWER);
    EXPECT_EQ(second.asked, 0);
    // 1.0.2 is newer than both the built-in 1.0.0 and the remembered 1.0.1, so it is offered.
    // Declining stores it as well, so a refused version counts as offered.
    EXPECT_EQ(RunUpdateCheck(Config(Text("1.0.2")), "1.0.0", &last, second.Hooks()), UPDATE_DECLINED);
    EXPECT_EQ(last, "1.0.2");
}

TEST_F(UpdateCheck, OnlyThe255FirstBytesAreRead) {
    std::string text;
    // On success the return value is the number of bytes read; the tests below get -1 on failure.
    EXPECT_EQ(FetchLastVersionText(Config("/long"), &text), 255);
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(0, 4), "1.1.");
    Answer answer;
    wxString last;
    // The cut text still passes as a version and is remembered at its full 255 characters.
    EXPECT_EQ(RunUpdateCheck(Config("/long"), "1.0.0", &last, answer.Hooks()), UPDATE_DECLINED);
    EXPECT_EQ(last.length(), 255u);
}

TEST_F(UpdateCheck, RefusedWithoutARequest) {
    // One Answer and one remembered version serve all three endpoints, so the two checks at the
    // end cover each of them: no question and nothing stored.
    Answer answer;
    wxString last;
    UpdateCheckConfig config = Config(Text("1.0.1"));
    config.endpoint.clear();  // the default build: no endpoint
    EXPECT_EQ(RunUpdateCheck(config, "1.0.0", &last, answer.Hooks()), UPDATE_NO_CONNECTION);
    // This port and path belong to the test's own plain HTTP listener, so the refusal is due to
    // the scheme and not to a missing server.
    config.endpoint = "http://127.0.0.1:" + std::to_string(server.httpPort) + Text("1.0.1");
    EXPECT_EQ(RunUpdateCheck(config, "1.0.0", &last, answer.Hooks()), UPDATE_NO_CONNECTION);
    config.endpoint = "file:///etc/hostname";
    EXPECT_EQ(RunUpdateCheck(config, "1.0.0", &last, answer.Hooks()), UPDATE_NO_CONNECTION);
    EXPECT_EQ(answer.asked, 0);
    EXPECT_TRUE(last.empty());
}

TEST_F(UpdateCheck, UntrustedCertificateIsRefused) {
    UpdateCheckConfig config = Config(Text("1.0.1"));
    // Port, path and body are those of a successful check, which leaves the certificate setting as
    // the only cause of the -1.
    config.caFile = folder->file("no-such-ca.pem");
    std::string text;
    EXPECT_EQ(FetchLastVersionText(config, &text), -1);
    config.caFile.clear();  // the system's authorities do not know the test's certificate
    EXPECT_EQ(FetchLastVersionText(config, &text), -1);
}

TEST_F(UpdateCheck, ServerThatNeverAnswersIsBoundedByTheTimeOut) {
    UpdateCheckConfig config = Config("/");
    config.endpoint = "https://127.0.0.1:" + std::to_string(server.stallPort) + "/x";
    // The steady clock does not jump when the system time is set during the wait.
    auto start = std::chrono::steady_clock::now();
    std::string text;
    EXPECT_EQ(FetchLastVersionText(config, &text), -1);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // With a total limit of 2000 ms the call should end after about two seconds. The upper bound
    // leaves room for a slow machine; the lower one shows that the call really waited and was not
    // turned away at once.
    EXPECT_LT(seconds, 4.0);
    EXPECT_GT(seconds, 0.5);
}

TEST(UpdateCheckText, AcceptableVersionsAndMessages) {
    // 2147483647 is the largest signed 32-bit value and still passes; the list below holds the
    // next number, 2147483648, which does not.
    for (const char* ok : {"1.0.0", "10.20.30", "1.2.3.4", "0.0.0", "2147483647.0.0"})
        EXPECT_TRUE(IsAcceptableVersionText(ok)) << ok;
    for (const char* bad : {"", "1", "1.0", "1..0", ".1.0", "1.0.0.", "1.0.0\n", " 1.0.0", "+1.0.0", "1.0.a",
                            "1.0.2147483648", "1.0.0.beta6"})
        EXPECT_FALSE(IsAcceptableVersionText(bad)) << bad;
    EXPECT_EQ(UpdateCheckMessage(UPDATE_NOT_NEWER), "You are using the last version of Veilpix");
    EXPECT_EQ(UpdateCheckMessage(UPDATE_NO_CONNECTION),
              "Cannot connect to download server. Please check your internet connection");
    EXPECT_EQ(UpdateCheckMessage(UPDATE_INVALID_VERSION), "Problem with the version number");
    // After an accepted or declined offer the user has already answered, so there is no text left
    // to show.
    EXPECT_TRUE(UpdateCheckMessage(UPDATE_ACCEPTED).empty());
    EXPECT_TRUE(UpdateCheckMessage(UPDATE_DECLINED).empty());
    UpdateCheckConfig defaults = DefaultUpdateCheckConfig();
    EXPECT_EQ(defaults.connectTimeoutMs, 5000);
    EXPECT_EQ(defaults.totalTimeoutMs, 10000);
}
