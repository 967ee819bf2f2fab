// A new company filled from Tally masters shows the godowns and batches the file brought:
// the features turn on for a godown beside the main one and for any batch, and stay as
// they were otherwise; Tally's "Primary Batch" of an item without batches is no batch.
#include "core/books.h"
#include "tally/import.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/company.h"
#include "tests/tally/tally_xml.h"

#include <gtest/gtest.h>

namespace {

std::string item(const std::string& name, bool batches, const std::string& godown, const std::string& batch)
{
    return "<STOCKITEM NAME=\"" + name + "\" ACTION=\"Create\"><NAME.LIST><NAME>" + name +
           "</NAME></NAME.LIST><BASEUNITS>Nos</BASEUNITS><ISBATCHWISEON>" + (batches ? "Yes" : "No") +
           "</ISBATCHWISEON><OPENINGBALANCE> 5 Nos</OPENINGBALANCE><OPENINGVALUE>-50.00</OPENINGVALUE>"
           "<BATCHALLOCATIONS.LIST><GODOWNNAME>" + godown + "</GODOWNNAME><BATCHNAME>" + batch +
           "</BATCHNAME><OPENINGBALANCE> 5 Nos</OPENINGBALANCE><OPENINGRATE>10.00/Nos</OPENINGRATE>"
           "<OPENINGVALUE>-50.00</OPENINGVALUE></BATCHALLOCATIONS.LIST></STOCKITEM>";
}

const std::string kUnit = "<UNIT NAME=\"Nos\"><NAME>Nos</NAME><ISSIMPLEUNIT>Yes</ISSIMPLEUNIT></UNIT>";
const std::string kShop = "<GODOWN NAME=\"Shop\"><NAME.LIST><NAME>Shop</NAME></NAME.LIST><PARENT/></GODOWN>";

TEST(TallyStockFeatures, GodownsAndBatchesTheFileBringsAreShown)
{
    const struct {
        const char* name;
        std::string masters;
        const char* godowns; // the features after the import
        const char* batches;
        const char* openings; // item|godown|batch
    } cases[] = {
        {"a second godown and a batched item", kUnit + kShop + item("Ink", true, "Shop", "B1"), "1", "1",
         "Ink|Shop|B1"},
        {"an item without batches in Tally's Primary Batch", kUnit + item("Pen", false, "Main Location", "Primary Batch"),
         "0", "0", "Pen|Main Location|"},
        {"a second godown, no batch", kUnit + kShop + item("Pen", false, "Shop", "Primary Batch"), "1", "0",
         "Pen|Shop|"},
        {"a batched item in its unnamed batch", kUnit + item("Ink", true, "Main Location", ""), "0", "1",
         "Ink|Main Location|Primary Batch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::Company co;
        ASSERT_EQ(co.text("SELECT v FROM meta WHERE k='f_godowns'") + co.text("SELECT v FROM meta WHERE k='f_batches'"),
                  "00");
        const TallyImportResult r = import_tally_text(co.books(), tx::envelope({c.masters}), {});
        EXPECT_TRUE(r.issues.empty()) << r.issues.front();
        kit::BooksReader db(co.db_path());
        EXPECT_EQ(db.meta("f_godowns"), c.godowns);
        EXPECT_EQ(db.meta("f_batches"), c.batches);
        EXPECT_EQ(db.rows("SELECT i.name, g.name, o.batch FROM item_openings o JOIN items i ON i.id=o.item"
                          " JOIN godowns g ON g.id=o.godown"),
                  c.openings);
    }
}

}
