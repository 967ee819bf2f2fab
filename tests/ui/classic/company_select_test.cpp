// The company list over real company folders: the rows of an empty folder,
// the search (number, GSTIN, city; blanks ignored, the no-match row quoting
// the text as typed), Esc clearing before it asks to quit, one reading of
// the folder per load, broken folders skipped, data ranges and the upgrade
// note, linked companies kept out while offline, the online rows, opening a
// company, and the Appearance form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/painter.h"
#include "app/palette.h"
#include "app/text_cuts.h"
#include "core/company.h"
#include "tests/kit/tempdir.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/company/company_select.h"
#include "ui/classic/framework/form_editor.h"

namespace fs = std::filesystem;

namespace {

using test::MenusHost;

// A menus host with the company list on top. The app owns the screen after show(), and list is a
// borrowed pointer, good only while that screen is on the stack.
struct ListHost : MenusHost {
    CompanySelect* list = nullptr;

    void show()
    {
        auto s = classic::make_company_select(app);
        // Taken before the move, since s is empty once the app has the screen.
        list = s.get();
        app.push(std::move(s));
    }
    std::vector<std::string> rows() const { return test::labels(list->shown); }
    // The plain (company) rows' labels.
    std::vector<std::string> companies() const
    {
        std::vector<std::string> out;
        // Headers and rows without columns (the actions, the search row, the messages) are left
        // out, so what remains is the companies in the order shown.
        for (const MenuItem& m : list->shown)
            if (!m.header && !m.cols.empty()) out.push_back(m.label);
        return out;
    }
    // Gives the first row with that label, or null. The pointer leads into shown, so look the row
    // up again after anything that rebuilds the list.
    const MenuItem* find(const std::string& label) const
    {
        for (const MenuItem& m : list->shown)
            if (m.label == label) return &m;
        return nullptr;
    }
};

cloud::Company online_company(const std::string& id, int64_t number, const std::string& name, const std::string& role)
{
    cloud::Company c;
    c.id = id;
    c.number = number;
    c.name = name;
    c.role = role;
    return c;
}

// Proprietor, branch and business number are the same for every company made here. A search for
// "sharma" therefore finds both companies, while name, city and GSTIN tell them apart.
CompanyInfo particulars(const std::string& name, const std::string& city, const std::string& gstin)
{
    CompanyInfo info;
    info.name = name;
    info.city = city;
    info.gstin = gstin;
    info.proprietor = "R. Sharma";
    info.branch = "Main";
    info.business_id = "BIZ-7";
    return info;
}

TEST(CompanySelect, AnEmptyFolderOffersCreateCompany)
{
    ListHost h;
    h.show();
    EXPECT_EQ(h.top_title(), "Select Company");
    // The empty label at index 4 is the search row with nothing typed. The message at index 5 is
    // the first row after the five pinned ones.
    EXPECT_EQ(h.rows(), (std::vector<std::string>{"Create Company   (Alt+C)", "Select from Specify Path   (Alt+P)", "",
                                                   h.app.settings.data_dir, "", "NO COMPANY IN THIS FOLDER"}));
    EXPECT_EQ(h.list->pinned, 5);
    EXPECT_EQ(h.list->selected, 0);
    EXPECT_EQ(h.list->shown[3].hotkey, kDataFolderRow);
    EXPECT_EQ(h.list->shown[4].hotkey, kSearchRow);
    EXPECT_EQ(h.list->shown[0].style, 'r');
    EXPECT_TRUE(h.list->notes.empty());
    // Four buttons where the user may create a company; the online test below expects three for a
    // user who may not.
    EXPECT_EQ(h.list->side_buttons().size(), 4u);
    h.paint_window();
}

TEST(CompanySelect, SearchFindsByNumberGstinCityAndWords)
{
    struct Case {
        const char* id;
        std::string typed;
        std::vector<std::string> found;
        std::string last_row; // the list's last row
    };
    // Matching ignores case and looks inside the text: "aabcu" lies within 08AABCU9603R1ZM, and
    // "jaip" begins Jaipur. Blanks around the text are dropped for matching but kept in the search
    // row and in the no-match message, which is what cases 5 and 8 pin down.
    const std::vector<Case> cases = {
        {"1 nothing typed", "", {"Acme Traders", "Bharat Stores"}, "Bharat Stores"},
        {"2 by number", "10001", {"Bharat Stores"}, "Bharat Stores"},
        {"3 part of a GSTIN", "aabcu", {"Acme Traders"}, "Acme Traders"},
        {"4 by city", "jaip", {"Bharat Stores"}, "Bharat Stores"},
        {"5 blanks around are ignored", "  acme ", {"Acme Traders"}, "Acme Traders"},
        {"6 by proprietor", "sharma", {"Acme Traders", "Bharat Stores"}, "Bharat Stores"},
        {"7 nothing matches", "xyz", {}, "NO COMPANY MATCHES \"xyz\""},
        {"8 the no-match row quotes as typed", " xyz ", {}, "NO COMPANY MATCHES \" xyz \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new host for each case, so neither the typed text nor the companies carry over.
        ListHost h;
        // Folder numbers are given in order of creation from 10000, which makes Bharat Stores the
        // 10001 of case 2.
        h.new_company(particulars("Acme Traders", "Kota", "08AABCU9603R1ZM"));
        h.new_company(particulars("Bharat Stores", "Jaipur", "08AAACB1234F1Z5"));
        h.show();
        h.keys(c.typed);
        EXPECT_EQ(h.list->search_text, c.typed);
        EXPECT_EQ(h.list->shown[4].label, c.typed); // the search row
        EXPECT_EQ(h.companies(), c.found);
        EXPECT_EQ(h.rows().back(), c.last_row);
        // The section header goes with its last row; a search without a match leaves no heading
        // over nothing.
        const bool header_shown = h.find("LIST OF COMPANIES") != nullptr;
        EXPECT_EQ(header_shown, !c.found.empty());
        if (!c.found.empty()) {
            // The selection moves to the first company found and not to an action row above it, so
            // Enter right after typing opens that company.
            EXPECT_EQ(h.list->shown[size_t(h.list->selected)].label, c.found[0]);
        }
    }
}

TEST(CompanySelect, EscClearsTheSearchBeforeItAsksToQuit)
{
    ListHost h;
    h.new_company("Acme Traders");
    h.show();
    h.keys("xyz");
    EXPECT_TRUE(h.companies().empty());
    h.keys("{BS}");
    EXPECT_EQ(h.list->search_text, "xy");
    // The first Esc only empties the search and brings the rows back. The quit question needs a
    // second Esc, pressed with the search already empty.
    h.keys("{ESC}");
    EXPECT_EQ(h.list->search_text, "");
    EXPECT_EQ(h.companies(), std::vector<std::string>{"Acme Traders"});
    EXPECT_EQ(h.app.top(), h.list);
    h.keys("{BS}"); // an empty search: the key goes on to the menu and changes nothing
    EXPECT_EQ(h.app.top(), h.list);
    EXPECT_EQ(h.companies(), std::vector<std::string>{"Acme Traders"});
    h.keys("{ESC}");
    EXPECT_EQ(h.top_title(), "Quit Tamso ERP?");
    h.keys("n");
    EXPECT_EQ(h.app.top(), h.list);
}

TEST(CompanySelect, TypingFiltersWhatWasReadWithoutReadingAgain)
{
    ListHost h;
    const std::string path = h.new_company("Acme Traders");
    h.show();
    // Removed without telling the list. If typing read the disk again, the company would vanish
    // from the rows at once.
    fs::remove_all(fs::path(path).parent_path());
    h.keys("acm");
    EXPECT_EQ(h.companies(), std::vector<std::string>{"Acme Traders"}); // from memory
    h.keys("{F5}");
    EXPECT_TRUE(h.companies().empty()); // F5 reads the folder again
    // F5 keeps the typed text, hence the no-match message and not the one for an empty folder.
    EXPECT_EQ(h.rows().back(), "NO COMPANY MATCHES \"acm\"");

    h.new_company("Acme Two");
    h.list->reload();
    // The search "acm" still applies after reload(), and the new name happens to match it.
    EXPECT_EQ(h.companies(), std::vector<std::string>{"Acme Two"});
}

TEST(CompanySelect, FoldersThatCannotBeReadAreSkipped)
{
    ListHost h;
    h.new_company("Acme Traders");
    fs::create_directories(h.app.settings.data_dir + "/10005");
    // Plain text where a database should be: the open fails and the reason goes into the note.
    std::ofstream(h.app.settings.data_dir + "/10005/books.db") << "this is not a database";
    fs::create_directories(h.app.settings.data_dir + "/10006/books.db"); // a folder where the file should be
    // A folder without books.db is no company at all, so 10007 appears neither in the rows nor in
    // the note.
    fs::create_directories(h.app.settings.data_dir + "/10007");          // no books.db at all
    h.show();
    // One bad folder must not stop the reading of the others, nor count as an error on the status
    // line.
    EXPECT_EQ(h.companies(), std::vector<std::string>{"Acme Traders"});
    EXPECT_FALSE(h.app.status_line.error);
    // What holds a books.db but is not listed is named with its reason.
    EXPECT_EQ(h.list->notes, std::vector<std::string>{"Not listed: 10005 (file is not a database); 10006 (books.db "
                                                      "is not a plain file)"});
    for (int n = 10008; n <= 10010; ++n) {
        fs::create_directories(h.app.settings.data_dir + "/" + std::to_string(n));
        // The links lead to a good database, yet they are refused for being links. Otherwise the
        // one company of 10000 would be listed four times.
        fs::create_symlink(h.app.settings.data_dir + "/10000/books.db",
                           h.app.settings.data_dir + "/" + std::to_string(n) + "/books.db");
    }
    h.list->reload();
    EXPECT_EQ(h.companies(), std::vector<std::string>{"Acme Traders"});
    // Five folders are now refused: 10005, 10006, 10008, 10009 and 10010. The note names the first
    // three with their reasons and counts the other two.
    EXPECT_EQ(h.list->notes, std::vector<std::string>{"Not listed: 10005 (file is not a database); 10006 (books.db "
                                                      "is not a plain file); 10008 (books.db is a link); and 2 more"});

    // A data folder that is a file shows an empty list, not an error.
    kit::TempDir other;
    std::ofstream(other.file("plain")) << "x";
    h.app.settings.data_dir = other.file("plain");
    h.list->reload();
    EXPECT_TRUE(h.companies().empty());
    // Nothing is typed in this list, so the message speaks of the folder and not of a search.
    EXPECT_EQ(h.rows().back(), "NO COMPANY IN THIS FOLDER");
}

TEST(CompanySelect, ColumnsDataRangesAndTheUpgradeNote)
{
    struct Case {
        const char* id;
        int books_from, last_date;
        bool older;
        std::string data_name, range;
    };
    // The range runs from the books beginning to the last voucher, but never ends before it
    // starts: with books from 20240401, a last date of 0 or of 20240301 both give 1-Apr-24 at each
    // end.
    const std::vector<Case> cases = {
        {"1 last voucher later", 20240401, 20250115, false, "Acme", "1-Apr-24 - 15-Jan-25"},
        {"2 no voucher", 20240401, 0, false, "Acme", "1-Apr-24 - 1-Apr-24"},
        {"3 last voucher before the books", 20240401, 20240301, false, "Acme", "1-Apr-24 - 1-Apr-24"},
        {"4 older data structure", 20240401, 0, true, "Acme  [upgrade]", "1-Apr-24 - 1-Apr-24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ListHost h;
        h.show();
        CompanyInfo info = particulars("Acme", "Kota", "08AABCU9603R1ZM");
        // No such file exists. The row is built from the fields alone, because refill() works on
        // the companies in memory, where reload() would read the folder and replace them.
        info.path = "/nowhere/10004/books.db";
        info.number = 10004;
        info.books_from = c.books_from;
        info.last_date = c.last_date;
        info.needs_upgrade = c.older;
        h.list->companies = {info};
        h.list->refill();
        // Found by the bare name even in case 4: the [upgrade] mark goes into the first column and
        // leaves the label alone.
        const MenuItem* row = h.find("Acme");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->cols, (std::vector<std::string>{c.data_name, "R. Sharma", "Kota", "08AABCU9603R1ZM", "BIZ-7",
                                                       "Main", c.range, "10004"}));
        if (c.older)
            EXPECT_EQ(h.list->notes, std::vector<std::string>{
                                         "[upgrade] 1 company is in the older data structure: open it and choose Yes "
                                         "to upgrade (much faster with many vouchers)."});
        else
            EXPECT_TRUE(h.list->notes.empty());
        h.paint(*h.list);
    }
    ListHost h;
    h.show();
    CompanyInfo a = particulars("A", "", ""), b = particulars("B", "", "");
    // Two older companies share one note, with the count and the verb in the plural.
    a.needs_upgrade = b.needs_upgrade = true;
    h.list->companies = {a, b};
    h.list->refill();
    ASSERT_EQ(h.list->notes.size(), 1u);
    // Only the start is compared, up to the point where the changed wording has been seen.
    EXPECT_EQ(h.list->notes[0].substr(0, 34), "[upgrade] 2 companies are in the o");
}

TEST(CompanySelect, LinkedCompaniesStayOutWhileOffline)
{
    ListHost h;
    h.show();
    CompanyInfo local = particulars("Local Co", "", ""), linked = particulars("Linked Co", "", "");
    // A set sync_company is what marks a local folder as the copy of an online company.
    linked.sync_company = "c-41";
    h.list->companies = {linked};
    h.list->refill();
    EXPECT_TRUE(h.companies().empty());
    // The hidden company is not counted either: the list reads as if the folder were empty.
    EXPECT_EQ(h.rows().back(), "NO COMPANY IN THIS FOLDER");
    h.list->companies = {linked, local};
    h.list->refill();
    EXPECT_EQ(h.companies(), std::vector<std::string>{"Local Co"});
}

TEST(CompanySelect, OnlineRowsAndWhoMayCreate)
{
    ListHost h;
    h.app.account.signed_in = true;
    h.app.account.pending = false;
    // Signed in but no administrator, which takes away the Create Company row, its side button
    // and, further down, the Alt+C key.
    h.app.account.admin = false;
    h.app.account.companies = {online_company("c-41", 41, "Linked Co", "accountant"),
                       online_company("c-42", 42, "Far Co", "viewer")};
    h.show();
    h.list->online_fetched = true; // the fetch has run
    CompanyInfo local = particulars("Local Co", "", ""), linked = particulars("Linked Co", "", "");
    // The same id as the first online company, so the two are merged into one row in the online
    // section. That row carries the local copy's [upgrade] mark; Far Co has no local copy and says
    // that the first open downloads it.
    linked.sync_company = "c-41";
    linked.needs_upgrade = true;
    h.list->companies = {linked, local};
    h.list->refill();

    EXPECT_EQ(h.find("Create Company   (Alt+C)"), nullptr);
    EXPECT_EQ(h.list->side_buttons().size(), 3u);
    EXPECT_NE(h.find("ONLINE COMPANIES"), nullptr);
    EXPECT_NE(h.find("ON THIS PC ONLY (not online)"), nullptr);
    // Online companies come first, then those on this PC only, although the local list was given
    // in one run.
    EXPECT_EQ(h.companies(), (std::vector<std::string>{"Linked Co", "Far Co", "Local Co"}));
    EXPECT_EQ(h.find("Linked Co")->cols[0], "Linked Co  [upgrade]");
    EXPECT_EQ(h.find("Far Co")->cols[0], "Far Co  (first open downloads it)");
    // An online row without a local copy has no data range to show, so the role takes that column.
    EXPECT_EQ(h.find("Far Co")->cols[6], "Viewer (reports only)");
    EXPECT_EQ(h.find("Far Co")->cols[7], "42");
    EXPECT_EQ(h.list->notes.size(), 1u);
    EXPECT_EQ(h.list->shown[size_t(h.list->selected)].label, "Linked Co");

    h.keys("%c");
    EXPECT_EQ(h.app.top(), h.list); // not an office administrator: nothing opens

    // A search that matches only a local company selects it, past the emptied online section.
    h.keys("local");
    // With its rows filtered away the online header goes too, and the selection must skip to the
    // local section.
    EXPECT_EQ(h.find("ONLINE COMPANIES"), nullptr);
    EXPECT_EQ(h.list->shown[size_t(h.list->selected)].label, "Local Co");
    // Esc empties the search first, so the text becomes "zz" and not "localzz".
    h.keys("{ESC}zz");
    EXPECT_EQ(h.rows().back(), "NO COMPANY MATCHES \"zz\"");
}

TEST(CompanySelect, TheOnlineFetchResult)
{
    ListHost h;
    h.app.account.signed_in = true;
    h.app.account.pending = false;
    h.show();

    // An error text with status 0 means the server was not reached: the message says that work
    // goes on offline.
    online_fetch_done(h.app, OnlineFetch{{}, "host not found", 0});
    EXPECT_EQ(h.app.status_line.text, "Working offline: host not found");
    EXPECT_TRUE(h.app.status_line.error);

    online_fetch_done(h.app, OnlineFetch{{online_company("c-1", 7, "Cloud Co", "owner")}, "", 0});
    ASSERT_EQ(h.app.account.companies.size(), 1u);
    // The screen is taken from the app again and not from h.list, so the test holds even if the
    // result put a new list on top.
    auto* list = h.top_as<CompanySelect>();
    ASSERT_NE(list, nullptr);
    bool shown = false;
    for (const MenuItem& m : list->shown) shown = shown || m.label == "Cloud Co";
    EXPECT_TRUE(shown); // the list on screen rebuilt itself

    // Status 401 is handled apart from other failures: the account is signed out and the online
    // companies just received are dropped.
    online_fetch_done(h.app, OnlineFetch{{}, "Unauthorized", 401});
    EXPECT_EQ(h.app.status_line.text, "Session expired - please sign in again");
    EXPECT_FALSE(h.app.account.signed_in);
    EXPECT_TRUE(h.app.account.companies.empty());
}

TEST(CompanySelect, EnterOpensTheSelectedCompany)
{
    ListHost h;
    h.new_company("Acme Traders");
    h.show();
    // Typing leaves one match selected, and Enter opens it without any arrow key.
    h.keys("acme{ENTER}");
    EXPECT_EQ(h.top_title(), "Home");
    EXPECT_TRUE(h.app.company_open);
    // The list does not stay beneath Home; one screen is left on the stack.
    EXPECT_EQ(h.app.screens.size(), 1u);
    // The period opens as the whole financial year, 1 April 2026 to 31 March 2027.
    EXPECT_EQ(h.app.from, 20260401);
    EXPECT_EQ(h.app.to, 20270331);
}

TEST(CompanySelect, CreateCompanyOpensTheNewCompany)
{
    ListHost h;
    h.show();
    h.keys("{ENTER}"); // the selected Create Company row
    EXPECT_EQ(h.top_title(), "Company Creation");
    // An accept with the name still blank keeps the form open with its error, so ^q is needed to
    // leave it before %c opens a new one.
    h.keys("^a");
    auto* form = h.top_as<FormEditor>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->error_text, "Name cannot be blank");
    h.keys("^q%c");
    EXPECT_EQ(h.top_title(), "Company Creation");
    h.keys("New Traders^a");
    // The company already exists and is open when this question appears; a no only skips the
    // features and goes to Home.
    EXPECT_EQ(h.top_title(), "Set GST and other features now (F11)?");
    EXPECT_EQ(h.app.status_line.text, "Company created: New Traders");
    h.keys("n");
    EXPECT_EQ(h.top_title(), "Home");
    EXPECT_EQ(h.app.books.info.name, "New Traders");
    EXPECT_TRUE(fs::exists(h.app.settings.data_dir + "/10000/books.db"));
}

TEST(CompanySelect, AppearanceFormShowsAndSavesTheChoice)
{
    ListHost h;
    h.app.settings.theme = "Classic";
    h.app.settings.dark = true;
    h.app.settings.sounds = false;
    // The palette is shared by the whole process and does not follow the settings by itself, so it
    // is set to match them before the form opens.
    apply_theme(h.app.settings.theme, h.app.settings.dark);
    h.show();
    h.keys("{F12}");
    auto* form = h.top_as<FormEditor>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), "Appearance");
    EXPECT_TRUE(form->is_popup());
    EXPECT_EQ(form->values["theme"], "Classic (blue and amber)");
    EXPECT_EQ(form->values["mode"], "Dark");
    EXPECT_EQ(form->values["snd"], "No");
    // A copy of the colour, taken before the form changes the palette, to compare with afterwards.
    const Colour classic_page = Palette::page;

    // Typing the start of a choice picks it, and Enter goes on to the next field. The "n" in the
    // last field completes the form, which saves and closes.
    h.keys("tamso{ENTER}light{ENTER}n");
    EXPECT_EQ(h.app.top(), h.list);
    EXPECT_EQ(h.app.settings.theme, "Tamso");
    EXPECT_FALSE(h.app.settings.dark);
    EXPECT_FALSE(h.app.settings.sounds);
    EXPECT_NE(Palette::page, classic_page);
    EXPECT_EQ(h.app.status_line.text, "Appearance saved");
    std::ifstream ini(h.app.ini_path);
    std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    // The settings file has CRLF line ends, so the search includes them and thereby checks that
    // the value ends there.
    EXPECT_NE(text.find("Theme=Tamso\r\n"), std::string::npos);
    EXPECT_NE(text.find("Dark=No\r\n"), std::string::npos);
    // Put back for the tests that run after this one in the same process.
    apply_theme("Tamso", false);
}

TEST(CompanySelect, AppearanceHoldsForThisRunWhenTheSettingsCannotBeWritten)
{
    ListHost h;
    // A directory cannot be opened for writing as a file, so the save is sure to fail without
    // touching any permissions.
    fs::create_directories(h.app.ini_path); // a folder in the settings file's place
    h.show();
    // The bare Enter leaves the light or dark mode as it was; only the theme and the sounds are
    // answered.
    h.keys("{F12}classic{ENTER}{ENTER}y");
    // The choice is applied although the save failed, and the status line gives both facts: in
    // force for now, and why it was not kept.
    EXPECT_EQ(h.app.settings.theme, "Classic");
    EXPECT_TRUE(h.app.settings.sounds);
    EXPECT_EQ(h.app.status_line.text, "Applied for now; Cannot write " + h.app.ini_path);
    EXPECT_TRUE(h.app.status_line.error);
    apply_theme("Tamso", false);
}

}

namespace {

// Long names alike but for their end show whole at every size, on two lines
// where one does not hold them: columns empty in every row give up their
// room, and a column with text keeps it whole.
TEST(CompanySelect, LongNamesShowWholeAtEverySize)
{
    // The names differ in one character near the end (5kg, 1kg), so a cut name would make the two
    // rows look the same.
    const std::vector<std::string> names = {"Basmati Rice Extra Long Grain Premium Quality Traders 5kg Bag",
                                            "Basmati Rice Extra Long Grain Premium Quality Traders 1kg Bag"};
    for (const bool dark : {false, true})
        for (const auto& [w, hh] : {std::pair{1366, 768}, std::pair{1024, 768}, std::pair{900, 600}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hh) + (dark ? " dark" : " light"));
            ListHost h;
            apply_theme(h.app.settings.theme, dark);
            for (const std::string& n : names) h.new_company(n);
            h.show();
            std::vector<PaintedText> texts;
            // painter_text_log() gives access to the painter's log pointer. While it is set, the
            // texts painted are collected here, each with a flag telling whether it was cut.
            painter_text_log() = &texts;
            h.paint_window(w, hh);
            // Reset before texts goes out of scope; a later paint would otherwise write into a
            // vector that no longer exists.
            painter_text_log() = nullptr;
            apply_theme(h.app.settings.theme, false);
            for (const std::string& name : names) {
                bool whole = false;
                for (size_t i = 0; i < texts.size() && !whole; ++i) {
                    if (texts[i].cut) continue;
                    // A name passes as one uncut text, or as two uncut texts logged one after the
                    // other that give the name when joined with a blank. The test of i + 1 keeps
                    // the last entry from reading past the end.
                    whole = texts[i].text == name ||
                            (i + 1 < texts.size() && !texts[i + 1].cut && texts[i].text + " " + texts[i + 1].text == name);
                }
                EXPECT_TRUE(whole) << name;
            }
            for (const PaintedText& t : texts) {
                // Finding the name whole once is not enough, since a cut version might be painted
                // elsewhere in the same window.
                EXPECT_FALSE(t.cut && t.text.find("Basmati") != std::string::npos) << t.text;
                // The dates are watched too: room for the long names must not come from cutting a
                // column that has text, such as the data range from 1-Apr-26.
                EXPECT_FALSE(t.cut && t.text.find("-Apr-26") != std::string::npos) << t.text;
            }
        }
}

}
