// What the wait screen says while the window waits: the first line what is being done,
// the second why it takes a while. The screen wraps both to the window's width.
#pragma once

// Background work that talks to the online account.
inline constexpr const char* kOnlineWait = "Working online - this can take a moment";

// A request to Tally's own server on this computer or the network.
inline constexpr const char* kTallyWait = "Waiting for Tally's answer - this can take a moment";

// The first open of a company file of an earlier version on big books.
inline constexpr const char* kUpgradeWait =
    "Bringing the company file up to date for this version: building its indexes and kept figures";
inline constexpr const char* kUpgradeWhy = "This is done once, on the first open - it can take a minute on big books";

// Another program keeps the company file locked while it is opened.
inline constexpr const char* kBusyWait = "Waiting for the company file";
inline constexpr const char* kBusyWhy = "Another program is using it; it opens as soon as the program lets go";

// Kept figures an import, the Classic mode or an earlier version left to work out.
inline constexpr const char* kKeptWait = "Working out the company's figures";
inline constexpr const char* kKeptWhy =
    "Once, after an import or work in the Classic mode - this can take a moment on big books";

// A change waits for another copy of the program on the same company to finish its save.
inline constexpr const char* kSaveWait = "Waiting for another copy of the program to finish saving...";

// A report that reads every voucher of a long period, built on big books.
inline constexpr const char* kReportWait = "Working out the report";
inline constexpr const char* kReportWhy = "It reads every voucher of the period - this can take a moment on big books";

// Many changes pulled from the online company, applied to this copy.
inline constexpr const char* kPulledWait = "Bringing in the changes of other users";
inline constexpr const char* kPulledWhy = "Many came at once - this can take a moment";

// A company moved online: every record of it is queued for the upload.
inline constexpr const char* kUploadWhy = "Every record is made ready for the upload - this can take a moment on big books";
