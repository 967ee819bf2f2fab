// The GST HSN (goods) and SAC (services) code list, carried in the program as a
// compressed resource and loaded once at start into a process-wide list with an
// index by code. The program hands the resource over at start and the list is
// read from it the first time it is asked for; only read afterwards.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct HsnEntry {
    char kind = 'H';  // 'H' goods, 'S' services
    std::string code;
    std::string description;
};

// Replaces the list with the lines of text: kind TAB code TAB description.
void hsn_load(std::string_view text);
// Loads from the embedded resource: a 4-byte little-endian length, then raw
// DEFLATE. Any failure leaves the list empty; returns whether rows were loaded.
bool hsn_load_resource(const unsigned char* data, std::size_t size);
// The same, read the first time the list is asked for (the bytes must stay).
void hsn_defer_resource(const unsigned char* data, std::size_t size);
bool hsn_loaded();
// The whole list in file order.
const std::vector<HsnEntry>& hsn_list();
// The first row with exactly this code, or null.
const HsnEntry* hsn_find(std::string_view code);
// "" when the code is acceptable, else the message to show.
std::string check_hsn(std::string_view code, bool is_service);
// GST rates in per cent usual for the code's chapter, most likely first.
std::vector<double> hsn_rates(std::string_view code);
// Rows matching a query (code prefix for digits, else description words), in list order.
std::vector<const HsnEntry*> hsn_search(std::string_view query, std::size_t limit);
