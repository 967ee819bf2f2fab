// Reading statement narrations: the keyword class of a row, UPI, IMPS, NEFT and
// RTGS references, the party name written in the text, the counterparty key
// rows are grouped and remembered under, and mobile numbers.
#include "import/bank/matching.h"
#include "import/bank/words.h"

#include "platform/regex.h"
#include "util/text.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

namespace bank {

namespace {

// Plain ASCII ranges, so the bytes of a UTF-8 letter outside ASCII count as neither digit nor
// letter in the searches below.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Groups are name, four-letter bank code and id, in that order: "UPI/DR/412345678901/SHREE
// STORES/SBIN/shree99@okaxis" gives "SHREE STORES", "SBIN" and "shree99@okaxis". parse_upi_ref
// reads them by number, so a new capturing group would shift its fields.
const plat::Regex& upi_regex()
{
    static const plat::Regex re("UPI/(?:CR|DR)/\\d+/([^/]+)/([A-Za-z]{4})/([^/]+)", true);
    return re;
}

// Groups are bank, the digits left visible of a masked account, and name:
// "IMPS/123456/HDFC-XXXX1234-SHREE STORES" gives "HDFC", "1234" and "SHREE STORES".
const plat::Regex& imps_regex()
{
    static const plat::Regex re("(?:IMPS|NEFT|RTGS)/\\w+/([A-Za-z]{2,6})-X+(\\d{2,6})-([^/]+)", true);
    return re;
}

// A regex limit reached on a hostile narration counts as no match.
bool search(const plat::Regex& re, const std::string& text, plat::Regex::Match& m)
{
    try {
        return re.search(text, m);
    } catch (const plat::RegexError&) {
        return false;
    }
}

const std::unordered_set<std::string>& party_stop_words()
{
    static const std::unordered_set<std::string> words = {
        "upi", "neft", "imps", "rtgs", "by", "to", "transfer", "trf", "tfr", "cr", "dr", "dep",
        "wdl", "inb", "p2a", "p2m", "mob", "payment", "from", "ph", "paid", "via", "sent",
        "using", "the", "bank", "ltd", "limited", "pvt", "ref", "no", "utr", "ach", "nach",
        "ecs", "debit", "credit", "ezy", "pay", "phone", "ybl", "axl", "ibl", "okaxis", "oksbi",
        "okicici", "okhdfcbank", "paytm", "navi", "pos", "mespos", "set", "self", "cash", "at",
        "atm", "chq", "of", "india", "state", "baroda", "punjab", "national", "hdfc", "icici",
        "axis", "kotak", "sbi", "upi/dr", "upi/cr", "deposit", "withdrawal", "charges", "chg",
        "for", "and", "paym", "payme", "paymen", "pa", "withinbank", "within", "bill", "cmp",
        "mandate", "na", "nyes", "airp", "yesb", "utib", "sbin", "barb", "rmgb", "indb", "cnrb",
        "pymt", "rev", "reversal"};
    return words;
}

// Shorter than party_stop_words: bank names and words such as "india" or "cash" are absent here,
// so they can become part of a key though they end a party name.
const std::unordered_set<std::string>& key_stop_words()
{
    static const std::unordered_set<std::string> words = {
        "upi", "neft", "imps", "rtgs", "by", "to", "transfer", "trf", "tfr", "cr", "dr",
        "dep", "wdl", "inb", "p2a", "p2m", "mob", "payment", "from", "ph", "paid", "via",
        "sent", "using", "the", "and", "of", "for", "bank", "ltd", "limited", "pvt", "ref",
        "no", "utr", "ach", "nach", "ecs", "debit", "credit", "ezy"};
    return words;
}

// A letter is raised at the start and after a blank or a dot, and lowered elsewhere: "a.k.
// traders" becomes "A.K. Traders", while a letter after "&" or an apostrophe stays small.
std::string title_case(std::string_view s)
{
    std::string out(s);
    bool start = true;
    for (char& c : out) {
        if (start && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        else if (!start && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        start = c == ' ' || c == '.';
    }
    return out;
}

// Empty pieces are kept: two separators in a row give one, and an empty text gives a single empty
// piece. Callers have to skip them.
std::vector<std::string> split_any(std::string_view s, std::string_view seps)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (seps.find(c) != std::string_view::npos) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// One-letter words fail, so an initial ends a name being gathered: "SHREE K STORES" gives only
// "SHREE".
bool qualifies(const std::string& word)
{
    if (word.size() < 2) return false;
    for (char c : word)
        if (!is_alpha(c) && c != '&' && c != '\'') return false;
    return !party_stop_words().count(lower(word));
}

// Step 3 of the UPI handle search: the key of the "@" at position at, or empty.
std::string handle_key(const std::string& l, size_t at)
{
    // Walks back from the "@" over the characters an id may hold. A dash is among them, so fields
    // joined by dashes come along and are cut off below: "upi-shree stores-shree.st-1@okaxis"
    // first gives "stores-shree.st-1".
    size_t b = at;
    while (b > 0) {
        char c = l[b - 1];
        if (is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_') --b;
        else break;
    }
    std::string local = l.substr(b, at - b);
    size_t e = at + 1;
    while (e < l.size() && is_alpha(l[e])) ++e;
    std::string handle = l.substr(at, e - at);
    // The handle includes its "@", so three characters mean at least two letters after it.
    if (local.size() < 3 || handle.size() < 3) return {};
    size_t last = local.rfind('-');
    if (last != std::string::npos) {
        // More than two characters after the last dash are taken as the whole id: "stores-shree99"
        // becomes "shree99". A shorter tail belongs to the id, which then starts after the dash
        // before: "stores-shree.st-1" becomes "shree.st-1".
        if (local.size() - last - 1 > 2) {
            local = local.substr(last + 1);
        } else if (last > 0) {
            size_t earlier = local.rfind('-', last - 1);
            if (earlier != std::string::npos) local = local.substr(earlier + 1);
        }
    }
    // Cutting between two neighbouring dashes can leave one in front. The length is tested again
    // afterwards, since what remains may be too short for a key.
    size_t lead = local.find_first_not_of('-');
    local = lead == std::string::npos ? std::string() : local.substr(lead);
    if (local.size() <= 2) return {};
    return local + handle;
}

}

namespace {

// Words of the remark a payer types or an app fills in, never a party's name.
bool is_remark(const std::string& field)
{
    static const std::unordered_set<std::string> words = {
        "paid", "via", "payment", "payments", "from", "to", "for", "collect", "request", "merchant", "phonepe",
        "phone", "pe", "gpay", "google", "pay", "paytm", "bhim", "sent", "using", "app", "upi", "na", "no",
        "remark", "remarks", "transfer", "money", "mandate", "autopay", "received", "txn", "p2a", "p2m", "p2p",
        "cr", "dr", "in", "out", "ok", "intent", "qr", "scan"};
    // Stays false for a field of blanks and dots alone, so that an empty field is not called a
    // remark. One word outside the list is enough to make the field a possible name: "PAID VIA" is
    // a remark, "PAID SHREE" is not.
    bool any = false;
    for (const std::string& w : split_any(lower(field), " .")) {
        if (w.empty()) continue;
        if (!words.count(w)) return false;
        any = true;
    }
    return any;
}

// Four capitals, then a zero, eleven characters in all, as in "SBIN0001234". The last six are not
// looked at. The length is tested first, so f[4] exists.
bool is_ifsc(const std::string& f)
{
    if (f.size() != 11 || f[4] != '0') return false;
    for (size_t i = 0; i < 4; ++i)
        if (!(f[i] >= 'A' && f[i] <= 'Z')) return false;
    return true;
}

// The name field of a UPI narration in the layouts banks print
// ("UPI-NAME-id@bank-IFSC-ref-remark", "UPI/P2M/ref/NAME/remark/bank"): the
// first field of words that is not the tag, a reference number, the UPI id,
// a bank or IFSC code, or a remark.
std::string upi_name_field(const std::string& narration)
{
    const std::string t = trim(narration);
    // Five characters at least, so that t[3] exists and something follows the separator.
    if (t.size() < 5 || upper(t.substr(0, 3)) != "UPI") return {};
    const char sep = t[3];
    if (sep != '/' && sep != '-' && sep != ':') return {};
    // Only the separator found after the tag splits the text. In a dash layout a slash therefore
    // stays inside its field and rules that field out as a name.
    for (const std::string& raw : split_any(t.substr(4), std::string(1, sep))) {
        const std::string f = trim(raw);
        if (f.size() < 3 || f.find('@') != std::string::npos || is_ifsc(f)) continue;
        bool words_only = true;
        int letters = 0;
        for (char c : f) {
            if (is_alpha(c)) ++letters;
            else if (c != ' ' && c != '.' && c != '&' && c != '\'') words_only = false;
        }
        if (!words_only || letters < 3) continue;
        // A single word of up to four characters without small letters is passed over, so a short
        // name in capitals is skipped too.
        if (f.size() <= 4 && f.find(' ') == std::string::npos && upper(f) == f) continue;   // a bank's code
        if (is_remark(f)) continue;
        return f;
    }
    return {};
}

}

bool is_upi_narration(const std::string& narration)
{
    std::string u = upper(narration);
    return has_any(u, {"UPI", "@", "BHIM"});
}

// The first match wins. The sign picks the lists tried first, with zero handled as a credit; cash
// and UPI are tried for both signs. The result is empty when nothing fits.
std::string classify_narration(const Row& row)
{
    std::string u = upper(row.narration);
    if (row.amount < 0) {
        // Tried before the charges, so a debit that matches both lists is an "emi".
        if (has_word(u, {" EMI", "EMI ", "/EMI", "EMI/", "LOAN", "LN REPAY", "NACH", "ACH D", "ACH/",
                        "ECS", "BAJAJ FIN", "FINANCE", "FINSERV", "HOME FIN", "AUTO DEBIT"}))
            return "emi";
        if (has_word(u, {"CHG", "CHARGE", "SMS ALERT", "ALRT", "COMMISSION", " FEE", "FEES", "AMC",
                        "MIN BAL", "MINBAL", "NON MAINT", "DEBIT CARD", "DCARD", "ANNUAL",
                        "CHQ BOOK", "CHEQUE BOOK", "GST ON", "IGST ON", "SERVICE TAX", "PENAL",
                        "RETURN CHG", "INSUFF"}))
            return "charges";
    } else {
        if (has_word(u, {"LOAN DISB", "DISBURS", "LOAN CR", "LOAN A/C", "LN DISB"})) return "loan";
        if (has_word(u, {"INT.PD", "INT PD", "INTEREST", "SB INT", "INT CR", "INT.CR"}))
            return "interest";
    }
    if (has_word(u, {"ATM WDL", "ATW/", "NWD/", "CASH DEP", "BY CASH", "CASH WDL", "CAM/", "SELF"}) ||
        (u.find("CASH") != std::string::npos && has_word(u, {"ATM", "WDL", "WITHDRAW", "DEP"})))
        return "cash";
    // Comes last, so a UPI payment that also matches a list above keeps that more telling class.
    if (is_upi_narration(row.narration)) return "upi";
    return {};
}

// Judges whole runs of digits: ten starting with 6 to 9, or twelve where "91" stands before such a
// number and is dropped. A number printed with blanks inside is not found, and repeats are kept in
// the order of the text.
std::vector<std::string> mobile_numbers(const std::string& text)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        if (!is_digit(text[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && is_digit(text[j])) ++j;
        std::string run = text.substr(i, j - i);
        if (run.size() == 10 && run[0] >= '6') out.push_back(run);
        else if (run.size() == 12 && run.compare(0, 2, "91") == 0 && run[2] >= '6')
            out.push_back(run.substr(2));
        // Jumps past the whole run, so ten digits inside a longer reference are never taken for a
        // mobile number.
        i = j;
    }
    return out;
}

// Leaves ref untouched when it returns false. The id is lowered and loses its handle, so
// "Shree99@okaxis" and a printed "shree99" both give "shree99"; name and bank keep their case.
bool parse_upi_ref(const std::string& narration, Ref& ref)
{
    plat::Regex::Match m;
    if (!search(upi_regex(), narration, m)) return false;
    ref.name = trim(m.groups[1]);
    ref.bank = m.groups[2];
    std::string id = lower(trim(m.groups[3]));
    size_t at = id.find('@');
    ref.id = at == std::string::npos ? id : id.substr(0, at);
    return true;
}

bool parse_imps_ref(const std::string& narration, Ref& ref)
{
    plat::Regex::Match m;
    if (!search(imps_regex(), narration, m)) return false;
    ref.bank = m.groups[1];
    // The number of mask characters is dropped: "XX1234" and "XXXXXX1234" both give "xx1234".
    ref.id = "xx" + m.groups[2];
    ref.name = trim(m.groups[3]);
    return true;
}

std::string narration_party_name(const std::string& narration)
{
    std::string l = lower(narration);
    if (l.rfind("atm", 0) == 0 || l.find("atm cash") != std::string::npos ||
        l.find("interest") != std::string::npos || l.find("int.pd") != std::string::npos)
        return {};
    Ref ref;
    // A name with letters that is no remark is final. One without letters ends the search with no
    // name, while a remark such as "PAID VIA" lets the looser searches below go on.
    if (parse_upi_ref(narration, ref) || parse_imps_ref(narration, ref)) {
        bool letter = std::any_of(ref.name.begin(), ref.name.end(), is_alpha);
        if (letter && !is_remark(ref.name)) return title_case(lower(ref.name));
        if (!letter) return {};
    }
    if (std::string name = upi_name_field(narration); !name.empty()) return title_case(lower(name));
    for (const std::string& raw : split_any(narration, "@|*-/:;")) {
        std::string token = trim(raw);
        if (token.size() < 4 || token.size() > 160) continue;
        std::vector<std::string> words;
        for (std::string& w : split_any(token, " ."))
            if (!w.empty()) words.push_back(std::move(w));
        std::vector<std::string> got;
        // Takes the first unbroken run of qualifying words: "BY TRANSFER SHREE STORES REF 12"
        // skips two words, gathers "SHREE STORES" and stops at "REF".
        for (const std::string& w : words) {
            if (qualifies(w)) got.push_back(w);
            else if (!got.empty()) break;
        }
        size_t letters = 0;
        for (const std::string& w : got) letters += w.size();
        // A piece with no qualifying word has zero letters and fails here as well; the next piece
        // is then tried.
        if (got.size() <= 5 && letters > 3) {
            std::string out;
            for (const std::string& w : got) {
                if (!out.empty()) out += ' ';
                out += title_case(lower(w));
            }
            return out;
        }
    }
    return {};
}

bool party_name_guessed(const Row& row)
{
    if (row.guessed_blanks.empty()) return false;
    // The blanks at both ends let the first and last words be matched like those in the middle.
    const std::string name = " " + upper(narration_party_name(row.narration)) + " ";
    for (const std::string& pair : row.guessed_blanks) {
        const std::string u = upper(pair);
        const std::size_t blank = u.find(' ');
        // The pair's halves end and start words of the name.
        const std::string left = u.substr(0, blank), right = u.substr(blank + 1);
        if (left.empty() || right.empty()) continue;
        // The right half must be a whole word and the left half must end the text before it: the
        // pair "EE STORES" matches " SHREE STORES " with the blank at 6 and "EE" at 4. Later
        // places are tried when the first does not fit.
        for (std::size_t at = name.find(' ' + right + ' '); at != std::string::npos; at = name.find(' ' + right + ' ', at + 1))
            if (at >= left.size() && name.compare(at - left.size(), left.size(), left) == 0) return true;
    }
    return false;
}

// Goes from the most telling mark to the least: UPI id, masked account with name, handle, mobile
// number, plain words. Changing this order or the stop words changes the keys, and remembered ones
// would no longer match.
std::string counterparty_key(const std::string& narration)
{
    Ref ref;
    if (parse_upi_ref(narration, ref) && ref.id.size() > 3) return ref.id;
    Ref imps;
    if (parse_imps_ref(narration, imps)) return lower(imps.name) + " " + imps.id;
    std::string l = lower(narration);
    for (size_t at = l.find('@'); at != std::string::npos; at = l.find('@', at + 1)) {
        std::string key = handle_key(l, at);
        if (!key.empty()) return key;
    }
    std::vector<std::string> phones = mobile_numbers(narration);
    if (!phones.empty()) return phones.front();
    std::string out;
    int taken = 0;
    size_t i = 0;
    // The last resort is up to three words of three letters or more: "BY TRANSFER-SHREE BALAJI
    // STORES JAIPUR" gives "shree balaji stores". With no such word the key is empty.
    while (i < l.size() && taken < 3) {
        if (!is_alpha(l[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < l.size() && is_alpha(l[j])) ++j;
        std::string word = l.substr(i, j - i);
        if (word.size() > 2 && !key_stop_words().count(word)) {
            if (!out.empty()) out += ' ';
            out += word;
            ++taken;
        }
        i = j;
    }
    return out;
}

std::string narration_upi_id(const std::string& narration)
{
    std::string key = counterparty_key(narration);
    // Keys made of a mobile number or plain words hold no "@" and come back empty, as do ids from
    // parse_upi_ref, which have lost their handle.
    return key.find('@') != std::string::npos ? key : std::string();
}

}
