// For measuring what a screen reads: connections opened after count_page_reads() count
// the pages of their main files that they read from the system, each page once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

void count_page_reads();
// The read pages of the file at `path` (as opened), in page numbers from 0 of `page_size`
// bytes, sorted.
std::vector<int64_t> pages_read(const std::string& path, int page_size);
