#pragma once
// Announcement times are shown in the exchange's zone, whatever the machine's.
#include <cstdint>
#include <ctime>

// Zone code -> hours: 1..12 give +1..+12, 13..23 give -1..-11, others 0.
int TimeZoneHourOffset(int zoneCode);

// Gregorian calendar fields (struct tm conventions: years since 1900, months
// from 0) of seconds after 1 January 1970 00:00:00, on 4-year cycles of 35064
// hours (exact for every value a 32-bit stamp plus a zone can reach). A
// negative value gives every field 0 and false.
bool SecondsToCalendar(int64_t seconds, std::tm* out);

namespace protocol {
// The zone code the announcements use.
constexpr int kAnnouncementZoneCode = 8;
} // namespace protocol
