// Long names alike but for their end (pack sizes), painted where a user picks
// them at three window sizes in both colour sets: the parties and items lists,
// the side lists of a sale, its item table beside the cess and discount
// columns, the Payment-In list and the item list report (a fine rate there
// too). Each name must be drawn whole, on one line or two, in the texts the
// painter drew. PNG files go into TAMSO_GALLERY_DIR
// when it is set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/palette.h"
#include "quick/masters.h"
#include "quick/money.h"
#include "tests/ui/modern/doc_host.h"
#include "tests/ui/modern/picture_checks.h"
#include "ui/modern/home/sections.h"
#include "ui/modern/lists/txn_list.h"
#include "ui/modern/masters/master.h"
#include "ui/modern/reports/mreport.h"

namespace {

using test::DocHost;

// The two pack sizes share these 50 characters and part only in what follows, so a name cut at its
// end would leave both items looking the same. The parties below likewise differ only in their
// last word.
const std::string kRice = "Basmati Rice Extra Long Grain Premium Aged Quality";
const std::vector<std::string> kItems = {kRice + " 5kg Bag", kRice + " 1kg Bag"};
const std::vector<std::string> kParties = {"Sri Venkateswara Agro Traders and Commission Agents Guntur",
                                           "Sri Venkateswara Agro Traders and Commission Agents Nellore"};

// The names the paint did not show whole.
std::vector<std::string> not_whole(test::ModernHost& h, const std::string& picture, const std::vector<std::string>& names)
{
    // One paint serves the whole list of names, so they are all judged on the same picture.
    const std::vector<PaintedText> texts = test::paint_texts(h, picture);
    std::vector<std::string> missing;
    // A wrapped name still counts as whole: "Basmati Rice Extra Long Grain" with "Premium Aged
    // Quality 5kg Bag" right under it at the same left edge joins into the first item's name. A
    // count of zero means that neither an uncut text nor such a run of lines gave the name.
    for (const std::string& n : names)
        if (test::shown_whole(texts, n) == 0) missing.push_back(n);
    // The names keep the order they were given in, and an empty result means that each was found.
    return missing;
}

TEST(NamesGallery, NamesAlikeButForTheirEndShowWholeInEveryListAndTable)
{
    const struct {
        int w, h;
    } sizes[] = {{1366, 768}, {1024, 768}, {900, 600}};
    // Results are compared with this empty list rather than tested for emptiness, so a failure
    // prints the names that were lost.
    const std::vector<std::string> none;
    for (const auto& size : sizes)
        for (bool dark : {false, true}) {
            // The tag, "light-1366x768" in the first round, keeps the picture names of the six
            // rounds apart and marks a failure with its round through SCOPED_TRACE.
            const std::string tag =
                std::string(dark ? "dark-" : "light-") + std::to_string(size.w) + "x" + std::to_string(size.h);
            SCOPED_TRACE(tag);
            apply_theme("Default", dark);
            {
                // The host lives in this inner block, so it is gone before the palette is put back
                // at the end of the round.
                DocHost h(size.w, size.h);
                App& app = h.app();
                Books& b = app.books;
                // Both discount columns beside the cess: the narrowest item column.
                b.meta_set("mcfg.sale.disc_pct", "Yes");
                b.meta_set("mcfg.sale.disc_amt", "Yes");
                for (const std::string& n : kItems) {
                    quick::Item it;
                    it.name = n;
                    it.gst_rate = 5;
                    // Only the 5kg item carries a cess, so the sale further down mixes a row that
                    // has one with a row that has none.
                    it.cess_rate = n == kItems[0] ? 1 : 0;
                    it.sale_price = 450;
                    it.opening_qty = 40;
                    it.opening_rate = 400;
                    quick::save_item(b, it);
                }
                // The ids stay in the order of kParties, so parties[0] is the Guntur party
                // wherever it is used below.
                std::vector<int64_t> parties;
                for (const std::string& n : kParties) {
                    quick::Party p;
                    p.name = n;
                    p.phone = "9000000001";
                    p.opening = 1234500;
                    parties.push_back(quick::save_party(b, p));
                }
                // Both parties get an entry, because the Payment-In check looks for both names in
                // its list.
                for (int64_t party : parties) {
                    quick::Money r{.party = party, .amount = 1234500, .date = 20250610};
                    quick::save_money(b, r);
                }
                b.ensure_tax_ledgers();

                // Each section is pushed, painted and popped again, so the next screen opens on
                // the same stack as the one before.
                for (const char* section : {"items", "parties"}) {
                    h.push(mui::open_section(app, section));
                    EXPECT_EQ(not_whole(h, std::string("names-") + section + "-" + tag,
                                        std::string(section) == "items" ? kItems : kParties),
                              none)
                        << section;
                    if (std::string(section) == "parties") {
                        // The party shown beside the list heads its card whole too.
                        static_cast<mui::Master*>(app.top())->selected = parties[0];
                        // This needs a paint of its own: the selection was set after not_whole had
                        // already painted the section.
                        const std::vector<PaintedText> texts = test::paint_texts(h, "names-party-card-" + tag);
                        // The list accounts for one showing of a name and the card's heading for a
                        // second. The highest count over both parties therefore reaches 2 only
                        // when some name is drawn whole in two places.
                        int most = 0;
                        for (const std::string& n : kParties) most = std::max(most, test::shown_whole(texts, n));
                        EXPECT_GE(most, 2) << "the party's card";
                    }
                    app.pop();
                }
                // The item list report beside its alias, code and rate columns, a fine rate among them.
                quick::Item fine;
                // This item is saved after the items section was checked, so that list was painted
                // with the two rice items alone.
                fine.name = "Rough Diamond Uncut Industrial Grade Assorted Lot 100 Carat Parcel";
                fine.gst_rate = 0.125;
                quick::save_item(b, fine);
                {
                    RQuery q;
                    q.kind = "items";
                    q.from = app.from;
                    q.to = app.to;
                    h.push(mui::make_mreport(app, q));
                    std::vector<std::string> names = kItems;
                    names.push_back(fine.name);
                    // The rate is looked up as a text just like the names. A column that rounded
                    // it to "0.13%" would draw no text equal to "0.125%", and the rate would come
                    // back as missing.
                    names.push_back("0.125%");
                    EXPECT_EQ(not_whole(h, "names-item-report-" + tag, names), none) << "List of Stock Items";
                    app.pop();
                }
                h.push(mui::open_section(app, "payin"));
                EXPECT_EQ(not_whole(h, "names-payin-" + tag, kParties), none) << "Payment-In";
                app.pop();

                // The sale: the list of parties, then the list of items beside a row.
                mui::DocForm* d = h.open(quick::Kind::Sale);
                // The focus decides which side list is painted, so the party field takes it before
                // the first picture and the item field of row 0 before the next.
                d->form.focus_key("party");
                EXPECT_EQ(not_whole(h, "names-party-list-" + tag, kParties), none) << "List of Parties";
                h.pick_party(parties[0]);
                d->form.focus_key(mui::row_key("i", 0));
                EXPECT_EQ(not_whole(h, "names-item-list-" + tag, kItems), none) << "List of Items";
                for (int n = 0; n < 2; ++n) {
                    d->form.focus_key(mui::row_key("i", n));
                    // The name is typed to its very end before Return, since anything as short as
                    // the shared beginning would fit both items.
                    h.type(kItems[static_cast<size_t>(n)]);
                    h.press(VK_RETURN);
                    h.fill(mui::row_key("q", n), "12");
                    h.fill(mui::row_key("p", n), "1575.50");
                    h.fill(mui::row_key("d", n), "2.5");
                    h.fill(mui::row_key("a", n), "100");
                }
                d->form.focus_key(mui::row_key("q", 0)); // the table shows the first rows
                EXPECT_EQ(not_whole(h, "names-item-table-" + tag, kItems), none) << "the item table";
            }
            // The palette outlives the host, so the default light set is put back for whatever is
            // painted next. A failed EXPECT does not leave the test, so this line is still reached
            // after one.
            apply_theme("Default", false);
        }
}

// Names of about ninety characters where a user reads them: the item card's
// heading, a sale's item side list, the Stock Summary and the Payment-In list,
// at three window sizes in both colour sets.
TEST(NamesGallery, NinetyCharacterNamesShowWholeWhereTheyAreRead)
{
    // These 85 characters and the 9 of " 25kg Bag" make 94, and the two items differ only in the
    // figures 25 and 30. The party names come to 92 characters and differ in their last digit
    // alone.
    const std::string dal = "Toor Dal Premium Unpolished Whole Grain Sortex Cleaned Double Polished Export Quality";
    const std::vector<std::string> items = {dal + " 25kg Bag", dal + " 30kg Bag"};
    const std::string patil = "Patil Brothers Wholesale Grocery and General Merchants Pune Maharashtra Market Yard";
    const std::vector<std::string> parties = {patil + " Branch 1", patil + " Branch 2"};
    const struct {
        int w, h;
    } sizes[] = {{1366, 768}, {1024, 768}, {900, 600}};
    const std::vector<std::string> none;
    for (const auto& size : sizes)
        for (bool dark : {false, true}) {
            const std::string tag =
                std::string(dark ? "dark-" : "light-") + std::to_string(size.w) + "x" + std::to_string(size.h);
            SCOPED_TRACE(tag);
            apply_theme("Default", dark);
            {
                DocHost h(size.w, size.h);
                App& app = h.app();
                Books& b = app.books;
                // The ids are kept because the items screen is told by id which item to show in
                // its card.
                std::vector<int64_t> item_ids;
                for (const std::string& n : items) {
                    quick::Item it;
                    it.name = n;
                    it.gst_rate = 5;
                    it.sale_price = 2450;
                    it.opening_qty = 40;
                    it.opening_rate = 2300;
                    item_ids.push_back(quick::save_item(b, it));
                }
                std::vector<int64_t> party_ids;
                for (const std::string& n : parties) {
                    quick::Party p;
                    p.name = n;
                    p.phone = "9000000001";
                    p.opening = 1234500;
                    party_ids.push_back(quick::save_party(b, p));
                }
                for (int64_t party : party_ids) {
                    quick::Money r{.party = party, .amount = 1234500, .date = 20250610};
                    quick::save_money(b, r);
                }
                b.ensure_tax_ledgers();

                h.push(mui::open_section(app, "items"));
                // The cast is unchecked and relies on the items section being a Master on top of
                // the stack, so it has to follow the push directly. Setting the selection before
                // the paint puts the first item into the card.
                static_cast<mui::Master*>(app.top())->selected = item_ids[0];
                {
                    const std::vector<PaintedText> texts = test::paint_texts(h, "long-item-card-" + tag);
                    // The selected item must be whole twice, in the card's heading and in its list
                    // row. The other item has only its row, so one showing is enough. A name
                    // wrapped over two lines counts once, not twice.
                    EXPECT_GE(test::shown_whole(texts, items[0]), 2) << "the item's card heading";
                    EXPECT_GE(test::shown_whole(texts, items[1]), 1) << "the items list";
                }
                app.pop();
                {
                    RQuery q;
                    q.kind = "stock";
                    q.from = app.from;
                    q.to = app.to;
                    // The report covers the period the app is set to, and it is popped after its
                    // picture like the sections are.
                    h.push(mui::make_mreport(app, q));
                    EXPECT_EQ(not_whole(h, "long-stock-summary-" + tag, items), none) << "Stock Summary";
                    app.pop();
                }
                h.push(mui::open_section(app, "payin"));
                EXPECT_EQ(not_whole(h, "long-payin-" + tag, parties), none) << "Payment-In";
                app.pop();
                mui::DocForm* d = h.open(quick::Kind::Sale);
                // The party is picked first and the item field focused after it, so that the
                // picture shows the list of items and not the list of parties.
                h.pick_party(party_ids[0]);
                d->form.focus_key(mui::row_key("i", 0));
                EXPECT_EQ(not_whole(h, "long-item-list-" + tag, items), none) << "List of Items";
            }
            apply_theme("Default", false);
        }
}

}
