// Effect slots and the effect bank scan, with copies of the fake test effect
// laid out in temporary bank folders.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dynamic_library.h"
#include "effect_bank.h"
#include "fake_effect_log.h"
#include "fixture_folder.h"
#include "native_effect_kind.h"

namespace {

using morux::EffectBank;
using morux::moruEffect;
using morux::NativeEffectKind;
using morux_test::FixtureFolder;

// Three ways a test can lay down a file: a copy of the complete fake effect, a copy of the build
// that lacks getParamVal, or a plain file that is no library at all.
enum class Module { Good, MissingExport, NotALibrary };

// The relative path carries the bank and sub-bank folders when a scan is under test, and is a bare
// file name when a slot loads the file directly.
void addEffect(const FixtureFolder &folder, const std::string &relative, Module module)
{
    switch (module) {
    case Module::Good: folder.addModule(FAKE_EFFECT_PATH, relative); break;
    case Module::MissingExport: folder.addModule(FAKE_EFFECT_WITHOUT_GET_PARAM_VAL_PATH, relative); break;
    case Module::NotALibrary: folder.addFile(relative); break;
    }
}

// RTLD_NOLOAD makes dlopen return a handle only for a library that is already mapped, without
// loading it; a non-null handle adds a reference, so it is closed at once. A false result shows
// that a failed load gave its handle back.
bool isLoadedInProcess(const std::string &path)
{
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// Every query on an empty slot answers with the placeholder name or zero, and each of the five
// calls that take a context must simply return, with no library behind them.
TEST(EffectSlot, EmptySlotAnswersInPlaceOfTheLibrary)
{
    moruEffect slot;
    ChanData context{};
    EXPECT_FALSE(slot.loaded());
    EXPECT_STREQ(slot.name(), "--------");
    EXPECT_EQ(slot.getNumParams(), 0);
    for (int k : {0, 5, 15}) {
        EXPECT_STREQ(slot.getParamName(k), "--------");
        EXPECT_EQ(slot.getParamVal(3, k), 0);
    }
    slot.init();
    slot.reset(&context);
    slot.sim(&context);
    slot.draw(&context);
    slot.finish(&context);
}

// load returns 0 on success. The fake answers getParamVal with chan * 16 + k, so (2, 5) gives 37.
TEST(EffectSlot, LoadBindsTheLibraryAndCallsInitOnce)
{
    FixtureFolder folder;
    addEffect(folder, "fx.so", Module::Good);
    moruEffect slot;
    ASSERT_EQ(slot.load("fx", folder.path("fx.so")), 0);
    EXPECT_TRUE(slot.loaded());
    EXPECT_STREQ(slot.name(), "fx");
    EXPECT_EQ(slot.getNumParams(), 3);
    EXPECT_STREQ(slot.getParamName(0), "fake-param");
    EXPECT_EQ(slot.getParamVal(2, 5), 2 * 16 + 5);

    // Opening the same path again reaches the copy the slot already loaded, so fakeEffectInits
    // reads the counter that the slot's load raised; 1 shows init ran exactly once.
    morux::DynamicLibrary same;
    ASSERT_TRUE(same.open(folder.path("fx.so")));
    FakeEffectInitsFn inits = nullptr;
    ASSERT_TRUE(same.bind("fakeEffectInits", inits));
    EXPECT_EQ(inits(), 1);
}

TEST(EffectSlot, ALibraryMissingOneExportStaysEmptyAndIsReleased)
{
    FixtureFolder folder;
    addEffect(folder, "partial.so", Module::MissingExport);
    moruEffect slot;
    testing::internal::CaptureStdout();
    // A failed load returns 1 and prints only its LoadLibrary line; the slot then answers as an
    // empty one.
    EXPECT_EQ(slot.load("partial", folder.path("partial.so")), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "moruEffect::LoadLibrary " + folder.path("partial.so") + "\n");
    EXPECT_FALSE(slot.loaded());
    EXPECT_STREQ(slot.name(), "--------");
    EXPECT_EQ(slot.getNumParams(), 0);
    EXPECT_FALSE(isLoadedInProcess(folder.path("partial.so")));
}

TEST(EffectSlot, AMissingFileLeavesTheSlotEmpty)
{
    FixtureFolder folder;
    moruEffect slot;
    EXPECT_EQ(slot.load("none", folder.path("none.so")), 1);
    EXPECT_STREQ(slot.name(), "--------");
}

// The title becomes the test's name, so it must hold only letters and digits; the files all go
// into sub-bank 01.
struct ScanCase {
    const char *title;
    std::vector<std::pair<std::string, Module>> files;
    std::vector<std::string> expected;  // names of slots 8 .. 8 + expected.size() - 1
};

class EffectBankScan : public testing::TestWithParam<ScanCase> {};

// The cases lie in sub-bank 01 (slots 8 to 15); slot 16 (sub-bank 02) must stay empty.
TEST_P(EffectBankScan, FillsTheSubBankFromTheFront)
{
    const ScanCase &c = GetParam();
    FixtureFolder folder;
    for (const auto &[name, module] : c.files) addEffect(folder, "effect_bank000/subbank01/" + name, module);
    EffectBank bank;
    bank.addKind(std::make_unique<NativeEffectKind>());
    testing::internal::CaptureStdout();
    bank.scan(folder.root(), {});
    testing::internal::GetCapturedStdout();
    // Expected names must fill slots 8, 9, … in order, with no gap where a file failed.
    for (size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_STREQ(bank.slot(8 + static_cast<int>(i)).name(), c.expected[i].c_str()) << "slot " << 8 + i;
    // Every slot after the last expected name, up to and including 16, the first slot of sub-bank
    // 02, must stay empty, as must slot 7, the last of sub-bank 00, so nothing spills out of
    // sub-bank 01.
    for (int i = 8 + static_cast<int>(c.expected.size()); i <= 16; ++i)
        EXPECT_FALSE(bank.slot(i).loaded()) << "slot " << i;
    EXPECT_FALSE(bank.slot(7).loaded());
}

// Ten good libraries are laid down but only the first eight are expected, since a sub-bank holds
// eight slots.
std::vector<ScanCase> scanCases()
{
    std::vector<std::pair<std::string, Module>> ten;
    std::vector<std::string> firstEight;
    for (int i = 0; i < 10; ++i) {
        ten.emplace_back("e" + std::to_string(i) + ".so", Module::Good);
        if (i < 8) firstEight.push_back("e" + std::to_string(i));
    }
    // "C" comes before "a" in byte order because upper-case letters sort below lower-case ones.
    // A.SO is passed over because the suffix test is case-sensitive, and "wave.v2.so" is named by
    // what precedes its first dot.
    return {
        {"ByteOrder", {{"b.so", Module::Good}, {"a.so", Module::Good}, {"C.so", Module::Good}}, {"C", "a", "b"}},
        {"BrokenBetweenTwoGood",
         {{"a.so", Module::Good}, {"b.so", Module::NotALibrary}, {"c.so", Module::Good}},
         {"a", "c"}},
        {"UpperCaseSuffixSkipped", {{"A.SO", Module::Good}, {"b.so", Module::Good}}, {"b"}},
        {"MissingExportLeavesTheSlotToTheNext", {{"a.so", Module::MissingExport}, {"b.so", Module::Good}}, {"b"}},
        {"NameCutAtFirstDot", {{"wave.v2.so", Module::Good}}, {"wave"}},
        {"TenLibrariesEightLoaded", ten, firstEight},
    };
}

INSTANTIATE_TEST_SUITE_P(Rules, EffectBankScan, testing::ValuesIn(scanCases()),
                         [](const testing::TestParamInfo<ScanCase> &param) { return param.param.title; });

// Each sub-bank opens with a header whose offset is eight times its number. A library that fails
// prints the placeholder at slot 8, and the next library then reuses slot 8. Sub-bank 15's header,
// at offset 120, must end the output, and C.SO must never be mentioned.
TEST(EffectBankScan, ReportsEachStepOnTheConsoleAndStandardOutput)
{
    FixtureFolder folder;
    addEffect(folder, "effect_bank000/subbank01/a.so", Module::MissingExport);
    addEffect(folder, "effect_bank000/subbank01/b.so", Module::Good);
    addEffect(folder, "effect_bank000/subbank01/C.SO", Module::Good);
    EffectBank bank;
    bank.addKind(std::make_unique<NativeEffectKind>());
    std::vector<std::string> console;
    testing::internal::CaptureStdout();
    bank.scan(folder.root(), [&console](const char *line) { console.emplace_back(line); });
    const std::string out = testing::internal::GetCapturedStdout();

    const std::string sub = folder.path("effect_bank000/subbank01/");
    const std::string expectedSubBank1 = "Loading effect 0 1 -- offset =8\n"
                                         "moruEffect::LoadLibrary " + sub + "a.so\n"
                                         "Loading effect -------- 8\n"
                                         "moruEffect::LoadLibrary " + sub + "b.so\n"
                                         "Loading effect b 8\n"
                                         "Loading effect 0 2 -- offset =16\n";
    EXPECT_NE(out.find(expectedSubBank1), std::string::npos) << out;
    const std::string lastSubBank = "Loading effect 0 15 -- offset =120\n";
    ASSERT_GE(out.size(), lastSubBank.size());
    EXPECT_EQ(out.substr(out.size() - lastSubBank.size()), lastSubBank);
    EXPECT_EQ(out.find("C.SO"), std::string::npos);
    // The console gets one line for each file that is read, whether or not its load succeeds.
    EXPECT_EQ(console, (std::vector<std::string>{"Reading Effect ...a.so", "Reading Effect ...b.so"}));
}

// A name passes only with at least one character before a lower-case ".so" at its very end.
TEST(EffectBankScan, NameTestWantsMoreThanTheSuffix)
{
    EXPECT_TRUE(morux::isEffectLibraryName("a.so"));
    EXPECT_FALSE(morux::isEffectLibraryName(".so"));
    EXPECT_FALSE(morux::isEffectLibraryName("a.SO"));
    EXPECT_FALSE(morux::isEffectLibraryName("a.so.1"));
}

// A second effect kind as later work adds them: a list file "name.lst" whose
// lines name effects made in this process ("bad..." lines fail to load). A
// kind made for the test, since it is the bank's rules under test.
class InProcessEffect : public morux::Effect {
public:
    void init() override {}
    void reset(ChanData *) override {}
    void finish(ChanData *) override {}
    void sim(ChanData *) override {}
    void draw(ChanData *) override {}
    int getNumParams() override { return 1; }
    // label_ is a writable array because getParamName returns char *, not const char *.
    char *getParamName(int) override { return label_; }
    unsigned char getParamVal(int, int) override { return 0; }

private:
    char label_[8] = "listed";
};

class ListKind : public morux::EffectKind {
public:
    explicit ListKind(std::string suffix = ".lst") : suffix_(std::move(suffix)) {}
    const char *name() const override { return "list"; }
    void setHostView(const morux::EffectHostView &view) override { seenSlots = view.textureSlotCount; }
    bool claim(const std::string &folder, const std::string &file,
               std::vector<morux::EffectCandidate> &out) const override
    {
        // A name no longer than the suffix, or one that does not end in it, is left for the other
        // kinds.
        if (file.size() <= suffix_.size() || file.compare(file.size() - suffix_.size(), suffix_.size(), suffix_) != 0)
            return false;
        std::ifstream list(folder + "/" + file);
        // Each line of the file becomes one candidate named by that line, with the list file as
        // its source; an empty file is still claimed and yields no candidates.
        for (std::string line; std::getline(list, line);) out.push_back({line, folder + "/" + file});
        return true;
    }
    std::unique_ptr<morux::Effect> load(const morux::EffectCandidate &candidate, const morux::ConsoleSink &) override
    {
        loads.push_back(candidate.name);
        // rfind from position 0 is a prefix test, so any name starting with "bad" fails to load.
        if (candidate.name.rfind("bad", 0) == 0) return nullptr;
        return std::make_unique<InProcessEffect>();
    }

    // Records every name the bank asks this kind to load, in order; seenSlots stays -1 until a
    // host view arrives.
    std::vector<std::string> loads;
    int seenSlots = -1;

private:
    std::string suffix_;
};

void writeList(const FixtureFolder &folder, const std::string &relative, const std::vector<std::string> &names)
{
    folder.addFile(relative);
    // The stream opens with truncation, so the file holds only the names, one per line.
    std::ofstream list(folder.path(relative));
    for (const std::string &name : names) list << name << "\n";
}

// Reads count consecutive slot names starting at slot first, placeholders included.
std::vector<std::string> slotNames(EffectBank &bank, int first, int count)
{
    std::vector<std::string> names;
    for (int i = first; i < first + count; ++i) names.emplace_back(bank.slot(i).name());
    return names;
}

TEST(EffectKinds, FilesOfEveryKindFillTheSubBankInByteOrderOfTheirNames)
{
    FixtureFolder folder;
    addEffect(folder, "effect_bank000/subbank02/a.so", Module::Good);
    writeList(folder, "effect_bank000/subbank02/b.lst", {"one", "bad-two", "three"});
    addEffect(folder, "effect_bank000/subbank02/c.so", Module::Good);
    folder.addFile("effect_bank000/subbank02/notes.txt");
    EffectBank bank;
    auto list = std::make_unique<ListKind>();
    ListKind &kind = *list;
    bank.addKind(std::move(list));
    bank.addKind(std::make_unique<NativeEffectKind>());
    std::vector<std::string> console;
    testing::internal::CaptureStdout();
    bank.scan(folder.root(), [&console](const char *line) { console.emplace_back(line); });
    const std::string out = testing::internal::GetCapturedStdout();

    // Sub-bank 02 starts at slot 16: a takes 16 and one takes 17. bad-two fails, so three takes 18
    // in its place, c takes 19, and 20 stays empty. notes.txt is claimed by neither kind.
    EXPECT_EQ(slotNames(bank, 16, 5), (std::vector<std::string>{"a", "one", "three", "c", "--------"}));
    EXPECT_STREQ(bank.slot(17).getParamName(0), "listed");
    // All three candidates from the list are offered for loading, including the one that fails.
    EXPECT_EQ(kind.loads, (std::vector<std::string>{"one", "bad-two", "three"}));
    // Only claimed files are read; a failed candidate is reported like a failed library.
    EXPECT_EQ(console, (std::vector<std::string>{"Reading Effect ...a.so", "Reading Effect ...b.lst",
                                                 "Reading Effect ...c.so"}));
    EXPECT_NE(out.find("Loading effect one 17\nLoading effect -------- 18\nLoading effect three 18\n"),
              std::string::npos)
        << out;
}

// When the native kind is registered first, it takes x.so by its name and the load fails. The list
// kind is then not asked, so the slot stays empty instead of holding from-list.
TEST(EffectKinds, TheFirstKindRegisteredThatClaimsAFileTakesIt)
{
    // "x.so" is not a library: only a kind asked before the native one can make it an effect.
    for (const bool listFirst : {true, false}) {
        SCOPED_TRACE(listFirst);
        FixtureFolder folder;
        writeList(folder, "effect_bank000/subbank00/x.so", {"from-list"});
        EffectBank bank;
        if (listFirst) bank.addKind(std::make_unique<ListKind>(".so"));
        bank.addKind(std::make_unique<NativeEffectKind>());
        if (!listFirst) bank.addKind(std::make_unique<ListKind>(".so"));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        bank.scan(folder.root(), {});
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_STREQ(bank.slot(0).name(), listFirst ? "from-list" : "--------");
    }
}

// Sub-bank 15 starts at slot 120. Of the ten names only eight are loaded, and kind.loads has
// exactly eight entries, so the bank stops asking for loads once the sub-bank is full, instead of
// loading and then discarding the rest.
TEST(EffectKinds, AListLongerThanTheSubBankStopsAtItsEighthEffect)
{
    FixtureFolder folder;
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("fx" + std::to_string(i));
    writeList(folder, "effect_bank000/subbank15/many.lst", names);
    EffectBank bank;
    auto list = std::make_unique<ListKind>();
    ListKind &kind = *list;
    bank.addKind(std::move(list));
    testing::internal::CaptureStdout();
    bank.scan(folder.root(), {});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(slotNames(bank, 120, 8), std::vector<std::string>(names.begin(), names.begin() + 8));
    EXPECT_EQ(kind.loads.size(), 8u);
}

// The view's second field reaches each kind as textureSlotCount. The kind added earlier gets it
// when setHostView is called, and the kind added later gets it on addKind.
TEST(EffectKinds, EveryKindLearnsTheHostViewWhetherAddedBeforeOrAfterIt)
{
    EffectBank bank;
    auto before = std::make_unique<ListKind>();
    ListKind &early = *before;
    bank.addKind(std::move(before));
    bank.setHostView({nullptr, 128});
    auto after = std::make_unique<ListKind>();
    ListKind &late = *after;
    bank.addKind(std::move(after));
    EXPECT_EQ(early.seenSlots, 128);
    EXPECT_EQ(late.seenSlots, 128);
}

// install returns 0 with an effect and 1 with null; a null install also clears a slot that was
// filled, so it answers with the placeholders again.
TEST(EffectSlot, InstallTakesAnEffectOfAnyKindAndAnEmptyResultLeavesTheSlotEmpty)
{
    moruEffect slot;
    EXPECT_EQ(slot.install("listed", "some.lst", std::make_unique<InProcessEffect>()), 0);
    EXPECT_TRUE(slot.loaded());
    EXPECT_STREQ(slot.name(), "listed");
    EXPECT_EQ(slot.getNumParams(), 1);
    EXPECT_EQ(slot.install("again", "other.lst", nullptr), 1);
    EXPECT_FALSE(slot.loaded());
    EXPECT_STREQ(slot.name(), "--------");
    EXPECT_STREQ(slot.getParamName(0), "--------");
}

}  // namespace
