// The settings file: missing, unreadable, the sealed password and an older plain one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "core/app/protected_password.h"
#include "core/app/settings_list.h"
#include "support/form_fixture.h"
#include "support/temp_dir.h"

namespace kadexa {
namespace {

// Checks how the main window reads info/KDX.ini at start and writes it back through Save_Settings,
// with the password sealed under the key file password.key. Making a form loads the settings, so a
// second make() on the same fixture acts as a restart that sees what the first form saved.
// Settings live under the data folder and the key under the config folder, so a test can damage or
// swap one and leave the other alone. Two tests run several threads as separate windows on the
// same folders, to show that the key and the settings file stay whole.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Call this before make(), because the form reads the file while it is being made. The folder is
// created here since no form has done it yet. The temporary stream closes at the end of its
// statement, so the text is in the file on return.
void write_settings(test::FormFixture& f, const std::string& text) {
    ::mkdir((f.data.path() + "info").c_str(), 0755);
    std::ofstream(f.data.path() + "info/KDX.ini", std::ios::binary) << text;
}

TEST(Settings, MissingFileGivesAnEmptyAccountAndNoMessage) {
    test::FormFixture f;
    auto& form = f.make();
    EXPECT_EQ(form.User_ID, "");
    EXPECT_EQ(form.User_Password, "");
    EXPECT_EQ(form.Label_autoupdate_user_id.caption, "");
    EXPECT_TRUE(f.dialogs.boxes.empty());
    struct stat st {};
    EXPECT_EQ(::stat((f.data.path() + "info").c_str(), &st), 0) << "info/ is made at start";
}

TEST(Settings, UnreadableFileSaysSoAndContinuesEmpty) {
    test::FormFixture f;
    ::mkdir((f.data.path() + "info").c_str(), 0755);
    ::mkdir((f.data.path() + "info/KDX.ini").c_str(), 0755);  // a folder where the file should be
    // A folder at the file's path exists but cannot be read as a file, which sets this apart from
    // an absent file: one box is shown, then the start goes on.
    auto& form = f.make();
    EXPECT_EQ(f.dialogs.texts(), std::vector<std::string>{"file exception 5!!"});
    EXPECT_EQ(form.User_ID, "");
}

TEST(Settings, PasswordIsStoredSealedAndReadBack) {
    test::FormFixture f;
    auto& form = f.make();
    form.User_ID = "shop42";
    // The space inside the password checks that the value comes back whole, not cut at the blank.
    form.User_Password = "s3cret pass";
    ASSERT_TRUE(form.Save_Settings());
    const std::string text = read_file(form.Settings_File);
    EXPECT_NE(text.find("user_id=shop42"), std::string::npos);
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << "never in the clear";
    EXPECT_NE(text.find(std::string("user_pswd=") + kProtectedPrefix), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat((f.config.path() + "password.key").c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto& again = f.make();
    EXPECT_EQ(again.User_ID, "shop42");
    EXPECT_EQ(again.User_Password, "s3cret pass");
    EXPECT_EQ(again.Label_autoupdate_user_id.caption, "shop42");
}

TEST(Settings, WindowsMakingTheKeyAtOnceAgreeOnOneKey) {
    test::TempDir keys;
    constexpr int kWindows = 8;
    // Sized before the threads start, so each one writes its own slot without a lock and the
    // vector never moves.
    std::vector<std::optional<std::string>> sealed(kWindows);
    std::vector<std::thread> windows;
    for (int w = 0; w < kWindows; ++w)
        windows.emplace_back(
            [&, w] { sealed[w] = Protect_Password("pw" + std::to_string(w), keys.path()); });
    for (auto& w : windows) w.join();
    for (int w = 0; w < kWindows; ++w) {
        SCOPED_TRACE(w);
        ASSERT_TRUE(sealed[w].has_value());
        // Opened with the key left on disk. Had two windows sealed with different keys, at least
        // one of these would fail.
        EXPECT_EQ(Unprotect_Password(*sealed[w], keys.path()), "pw" + std::to_string(w));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(keys.path()), {}), 1)
        << "the key alone, no temporary file";
}

TEST(Settings, WindowsSavingOneSettingsFileAtOnceLeaveItWholeAtEveryMoment) {
    test::TempDir data, keys;
    constexpr int kWindows = 4, kSaves = 25;
    // Both are shared between threads, so they are atomic: the main thread clears the first while
    // the reader polls it.
    std::atomic<bool> saving{true};
    std::atomic<int> torn{0};
    // A reader meanwhile: every version it sees is one window's whole file.
    std::thread reader([&] {
        while (saving) {
            SettingsList seen;
            // Before the first save there is no file to load, so a failed load is skipped and not
            // counted as torn.
            if (seen.Load(data.path() + "info/KDX.ini") != SettingsList::LoadResult::Ok) continue;
            const std::string id = seen.Value("user_id");
            // rfind with position 0 is a prefix test: "shop3" gives 0, while a cut or empty id
            // gives something else.
            if (id.rfind("shop", 0) != 0 || seen.Value("user_pswd").empty()) ++torn;
        }
    });
    std::vector<std::thread> windows;
    for (int w = 0; w < kWindows; ++w)
        windows.emplace_back([&, w] {
            // Each thread owns its clock, loop, dialogs and platform, so the windows meet only in
            // the data and key folders.
            VirtualClock clock;
            EventLoop loop(clock);
            test::ScriptedDialogs dialogs;
            test::TestPlatform world;
            // On the heap: a window is too big for a thread's stack under the sanitizers.
            const auto window = std::make_unique<TForm_MAIN>(
                BuildSettings{},
                world.make(clock, loop, dialogs, nullptr, data.path(), keys.path()));
            TForm_MAIN& form = *window;
            for (int k = 0; k < kSaves; ++k) {
                form.User_ID = "shop" + std::to_string(w);
                form.User_Password = "pw";
                EXPECT_TRUE(form.Save_Settings());
            }
        });
    for (auto& w : windows) w.join();
    // Cleared after the writers have ended, so the reader watches to the last save. It must be
    // joined before torn is read and before the locals it refers to go away.
    saving = false;
    reader.join();
    EXPECT_EQ(torn, 0);
    SettingsList last;
    ASSERT_EQ(last.Load(data.path() + "info/KDX.ini"), SettingsList::LoadResult::Ok);
    // Which window saves last is left to the scheduler, so just the common prefix can be checked.
    EXPECT_EQ(last.Value("user_id").rfind("shop", 0), 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path() + "info"), {}), 1)
        << "the settings file alone, no temporary file";
}

TEST(Settings, OlderPlainPasswordIsUsedAndSealedAtTheNextSave) {
    test::FormFixture f;
    // KDX_NO is a line this test never sets through the form; it is there to show that a save
    // keeps entries it does not change.
    write_settings(f, "user_id=old\r\nuser_pswd=plainpw\r\nKDX_NO=00018000\r\n");
    auto& form = f.make();
    EXPECT_EQ(form.User_Password, "plainpw");
    ASSERT_TRUE(form.Save_Settings());
    const std::string text = read_file(form.Settings_File);
    EXPECT_EQ(text.find("plainpw"), std::string::npos);
    EXPECT_NE(text.find("KDX_NO=00018000"), std::string::npos) << "other lines are kept";
    EXPECT_EQ(f.make().User_Password, "plainpw");
}

TEST(Settings, SealedValueWithAnotherUsersKeyGivesNoPassword) {
    test::FormFixture f;
    test::TempDir other_key;
    // The value is properly sealed, but with a key from another folder. The form must then give an
    // empty password and not pass the sealed text on as if it were a plain one.
    const auto sealed = Protect_Password("x", other_key.path());
    ASSERT_TRUE(sealed);
    write_settings(f, "user_id=u\r\nuser_pswd=" + *sealed + "\r\n");
    EXPECT_EQ(f.make().User_Password, "");
}

std::string key_file(const test::FormFixture& f) {
    return f.config.path() + "password.key";
}

bool memo1_mentions(const TForm_MAIN& form, const std::string& piece) {
    for (const auto& line : form.Memo1.lines)
        if (line.find(piece) != std::string::npos) return true;
    return false;
}

TEST(Settings, AKeyOthersCanReadIsMadePrivateWithALogLine) {
    test::FormFixture f;
    // The first save is what creates the key file, so it has to come before the chmod.
    auto& first = f.make();
    first.User_ID = "shop42";
    first.User_Password = "pw";
    ASSERT_TRUE(first.Save_Settings());
    ASSERT_EQ(::chmod(key_file(f).c_str(), 0644), 0);

    auto& form = f.make();
    struct stat st {};
    ASSERT_EQ(::stat(key_file(f).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(memo1_mentions(form, "mode 0644")) << "the tightening is said";
    EXPECT_EQ(form.Start_Notices.size(), 1u);
    EXPECT_EQ(form.User_Password, "pw") << "the key still opens the password";
    EXPECT_TRUE(f.dialogs.boxes.empty());
}

TEST(Settings, AKeyOfTheWrongSizeIsReportedAndReplacedOnlyWhenTheUserAgrees) {
    struct Case {
        BoxAnswer answer;
        bool renewed;
        const char* why;
    };
    constexpr Case cases[] = {
        {BoxAnswer::No, false, "refused: the file stays, nothing can be sealed"},
        {BoxAnswer::Yes, true, "agreed: a new key, the password entered again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        test::FormFixture f;
        auto& first = f.make();
        first.User_ID = "shop42";
        first.User_Password = "pw";
        ASSERT_TRUE(first.Save_Settings());
        // Five bytes in place of a full key, which is where "holds 5 bytes" and the size of 5
        // below come from.
        std::ofstream(key_file(f), std::ios::binary | std::ios::trunc) << "short";

        // Queued before make(), because the question is asked while the form is being made.
        f.dialogs.answers = {c.answer};
        auto& form = f.make();
        ASSERT_EQ(f.dialogs.boxes.size(), 1u) << "the user is asked";
        EXPECT_EQ(f.dialogs.boxes[0].buttons, BoxButtons::YesNo);
        EXPECT_NE(f.dialogs.boxes[0].text.find("entered again"), std::string::npos);
        EXPECT_TRUE(memo1_mentions(form, "holds 5 bytes"));
        // The password is lost whatever the answer, since the old key bytes are gone. The user id
        // is stored unsealed and survives.
        EXPECT_EQ(form.User_Password, "");
        EXPECT_EQ(form.User_ID, "shop42");

        struct stat st {};
        ASSERT_EQ(::stat(key_file(f).c_str(), &st), 0);
        EXPECT_EQ(static_cast<std::size_t>(st.st_size), c.renewed ? Password_Key_Size() : 5u);
        // stat returns 0 when the file exists, so the .bad copy must be there after a Yes and
        // absent after a No.
        EXPECT_EQ(::stat((key_file(f) + ".bad").c_str(), &st) == 0, c.renewed);

        form.User_Password = "new pw";
        EXPECT_EQ(form.Save_Settings(), c.renewed) << "a broken key is never overwritten";
        // A reload can give the new password back only where a new key was made; after a No the
        // save itself has failed.
        if (c.renewed) {
            EXPECT_EQ(f.make().User_Password, "new pw");
        }
    }
}

}  // namespace
}  // namespace kadexa
