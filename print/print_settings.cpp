// The print settings' option table, lookups, Base64 and saving.
#include "print/print_settings.h"

#include <iterator>
#include <stdexcept>

#include "core/books.h"
#include "core/file_ops.h"
#include "platform/picture_file.h"
#include "util/text.h"

namespace {

constexpr size_t kMaxLogoBytes = 2097152;

std::vector<PrintOption> make_table()
{
    const std::string inv = "invoice", bank = "bank", led = "ledger", rpt = "report";
    return {
        {"logo", "Logo file (none = remove)", 't', "", inv, 0, "Header"},
        {"logo_show", "Print the logo", 'y', "Yes", inv, 0, ""},
        {"title", "Title (blank: Tax Invoice)", 't', "", inv, 0, ""},
        {"co_addr", "Company address", 'y', "Yes", inv, 0, ""},
        {"co_contact", "Company phone / e-mail", 'y', "Yes", inv, 0, ""},
        {"ref", "Reference No. and date", 'y', "Yes", inv, 0, ""},
        {"party_addr", "Buyer / supplier address", 'y', "Yes", inv, 0, "Party"},
        {"party_gst", "Party GSTIN and state", 'y', "Yes", inv, 0, ""},
        {"consignee", "Consignee (Ship to)", 'y', "Yes", inv, 0, ""},
        {"col_hsn", "HSN/SAC column", 'y', "Yes", inv, 0, "Items"},
        {"incl_rate", "Rate (Incl. of Tax) column", 'y', "Yes", inv, 0, ""},
        {"col_rate", "Rate column", 'y', "Yes", inv, 0, ""},
        {"col_per", "per (unit) column", 'y', "Yes", inv, 0, ""},
        {"col_disc", "Discount column (when used)", 'y', "Yes", inv, 0, ""},
        {"descr", "Item description lines", 'y', "Yes", inv, 0, ""},
        {"words", "Amount in words", 'y', "Yes", inv, 1, "Totals and tax"},
        {"eoe", "E. & O.E", 'y', "Yes", inv, 1, ""},
        {"hsn_summary", "HSN / SAC tax summary", 'y', "Yes", inv, 1, ""},
        {"tax_words", "Tax amount in words", 'y', "Yes", inv, 1, ""},
        {"narr", "Narration (remarks)", 'y', "No", inv, 1, ""},
        {"sign_show", "Signature box", 'y', "Yes", inv, 1, "Signature and footer"},
        {"sign", "Signature caption", 't', "Authorised Signatory", inv, 1, ""},
        {"footer_show", "Footer line", 'y', "Yes", inv, 1, ""},
        {"footer", "Footer text", 't', "This is a Computer Generated Invoice", inv, 1, ""},
        {"copies", "Number of copies", 'c', "1", inv, 1, "Copies"},
        {"copy_label", "Copy name at the top", 'y', "Yes", inv, 1, ""},
        {"copy1", "1st copy", 't', "ORIGINAL FOR RECIPIENT", inv, 1, ""},
        {"copy2", "2nd copy", 't', "DUPLICATE FOR TRANSPORTER", inv, 1, ""},
        {"copy3", "3rd copy", 't', "TRIPLICATE FOR SUPPLIER", inv, 1, ""},
        {"bank_show", "Print bank details", 'y', "Yes", bank, 0, "Company's Bank Details"},
        {"bank_holder", "A/c Holder's Name", 't', "", bank, 0, ""},
        {"bank_name", "Bank Name", 't', "", bank, 0, ""},
        {"bank_acno", "A/c No.", 't', "", bank, 0, ""},
        {"bank_branch", "Branch & IFS Code", 't', "", bank, 0, ""},
        {"decl_show", "Print declaration", 'y', "Yes", bank, 0, "Declaration / terms"},
        {"decl1", "Line 1 (blank: standard)", 't', "", bank, 0, ""},
        {"decl2", "Line 2", 't', "", bank, 0, ""},
        {"decl3", "Line 3", 't', "", bank, 0, ""},
        {"decl4", "Line 4", 't', "", bank, 0, ""},
        {"led_address", "Party phone, address, GSTIN in heading", 'y', "Yes", led, 0, "Ledger Account"},
        {"led_details", "Other ledgers of each voucher (as per details)", 'y', "Yes", led, 0, ""},
        {"led_items", "Stock items under sales / purchase", 'y', "Yes", led, 0, ""},
        {"led_narr", "Narration", 'y', "No", led, 0, ""},
        {"led_pageno", "Page numbers", 'y', "Yes", led, 0, ""},
        {"paper", "Paper size", 'c', "A4", rpt, 0, "Page"},
        {"rpt_orient", "Reports: orientation", 'c', "Portrait", rpt, 0, ""},
        {"rpt_company", "Reports: company name and address", 'y', "Yes", rpt, 0, "Reports"},
        {"rpt_pageno", "Reports: page numbers", 'y', "Yes", rpt, 0, ""},
        {"rpt_printed", "Reports: date of printing", 'y', "Yes", rpt, 0, ""},
    };
}

const PrintOption* find_option(const std::string& key)
{
    for (const PrintOption& o : print_option_table())
        if (o.key == key)
            return &o;
    return nullptr;
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}

const std::vector<PrintOption>& print_option_table()
{
    static const std::vector<PrintOption> table = make_table();
    return table;
}

std::vector<std::string> print_option_choices(const std::string& key)
{
    if (key == "copies")
        return {"1", "2", "3"};
    if (key == "paper")
        return {"A4", "A5", "Letter"};
    if (key == "rpt_orient")
        return {"Portrait", "Landscape"};
    return {};
}

std::string print_setting(Books& books, const std::string& key)
{
    const PrintOption* o = find_option(key);
    std::string def = o ? o->def : std::string();
    std::string v = books.meta_get("prt." + key, def);
    return v.empty() ? def : v;
}

bool print_flag(Books& books, const std::string& key) { return print_setting(books, key) == "Yes"; }

std::string print_setting_or(Books& books, const std::string& key, const std::string& fallback)
{
    std::string v = books.meta_get("prt." + key, "");
    return v.empty() ? fallback : v;
}

std::string print_logo(Books& books)
{
    if (!print_flag(books, "logo_show"))
        return {};
    return base64_decode(books.meta_get("prt.logo", ""));
}

std::string base64_encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2)
            v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            continue;
        bits = (bits << 6) | uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xFF);
        }
    }
    return out;
}

LogoChoice logo_choice(const std::string& field)
{
    LogoChoice c;
    std::string v = trim(field);
    if (lower(v) == "none") {
        c.kind = LogoChoice::remove;
        return c;
    }
    if (v.empty() || v == "(kept)")
        return c;
    if (v.size() > 1 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    c.kind = LogoChoice::file;
    c.path = v;
    return c;
}

std::string read_logo_file(const std::string& path)
{
    std::string bytes;
    switch (read_plain_file(path, kMaxLogoBytes, bytes)) {
    case PlainRead::ok:
        break;
    case PlainRead::cannot_open:
        throw std::runtime_error("Cannot open the logo file: " + path);
    case PlainRead::not_regular:
        throw std::runtime_error("The logo file is not a regular file: " + path);
    case PlainRead::too_large:
        throw std::runtime_error("Logo file is larger than 2 MB; use a smaller picture");
    }
    if (!plat::decode_picture(bytes)) {
        if (plat::picture_too_large(bytes))
            throw std::runtime_error("The logo picture is too large (more than " + std::to_string(plat::kMaxPictureSide) +
                                     " pixels wide or high); use a smaller picture: " + path);
        throw std::runtime_error("The logo file is not a PNG or JPEG picture: " + path);
    }
    return bytes;
}

void store_print_settings(Books& books, const std::string& section,
                          const std::map<std::string, std::string>& values)
{
    books.check_perm("alter_company");
    for (const PrintOption& o : print_option_table()) {
        if (o.section != section)
            continue;
        auto it = values.find(o.key);
        std::string value = it == values.end() ? std::string() : it->second;
        if (o.key != "logo") {
            books.meta_set("prt." + o.key, trim(value));
            continue;
        }
        LogoChoice c = logo_choice(value);
        if (c.kind == LogoChoice::remove)
            books.meta_set("prt.logo", "");
        else if (c.kind == LogoChoice::file)
            books.meta_set("prt.logo", base64_encode(read_logo_file(c.path)));
    }
}
