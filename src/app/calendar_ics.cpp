#include "app/calendar_ics.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/ical_library.h"
#include "platform/error.h"

namespace ostrel::app {

namespace {

struct ComponentFree {
  void operator()(icalcomponent* component) const noexcept { Ical().componentFree(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

struct BufferFree {
  void operator()(char* buffer) const noexcept { Ical().freeBuffer(buffer); }
};

// An all-day date property. Made from its text: libical writes a date it was
// given as a value after the year 3000 as "00000000T000000", while the text
// form holds every year from 100 to 9999.
icalproperty* DateProperty(const char* name, const platform::Date& date) {
  char text[64];
  std::snprintf(text, sizeof text, "%s;VALUE=DATE:%04d%02d%02d", name, static_cast<int>(date.Year()),
                static_cast<int>(date.Month()), static_cast<int>(date.Day()));
  return Ical().propertyFromString(text);
}

// The end of an all-day event is the day after its last day; for a period
// ending on 9999-12-31 that day has no date of four-digit year, so the event
// gives its length instead (DURATION, which the format allows in DTEND's
// place).
icalproperty* EndProperty(const platform::Date& start, const platform::Date& end) {
  if (end.Year() < 9999 || end.Month() < 12 || end.Day() < 31) return DateProperty("DTEND", end.AddDays(1));
  const std::string text = "DURATION:P" + std::to_string(platform::DaysBetween(start, end) + 1) + "D";
  return Ical().propertyFromString(text.c_str());
}

// FNV-1a over the identity: short, stable across runs and machines.
std::string Digest(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // Sixteen zero-padded hex digits and the terminator.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

void Add(icalcomponent* component, icalproperty* property) {
  if (property == nullptr) throw platform::Error(platform::kErrInvalidCall, "iCalendar: a property cannot be made");
  Ical().addProperty(component, property);
}

}  // namespace

// Year 2024, period 3 gives "2024-03-", the 16 digits and the suffix. Changing any part of this
// makes a repeated import add new events beside the old ones.
std::string PeriodUid(int32_t year, int32_t period, const std::string& identity) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%d-%02d-", year, period);
  return prefix + Digest(identity) + "@ostrel.periods";
}

std::string CalendarToIcs(const Calendar& calendar, const std::string& identity, const LauncherTexts& texts,
                          std::vector<CalendarPeriod>* left) {
  const IcalApi& ical = Ical();
  ComponentPtr root(ical.componentNew(ICAL_VCALENDAR_COMPONENT));
  if (!root) throw platform::Error(platform::kErrInvalidCall, "iCalendar: the calendar cannot be made");
  Add(root.get(), ical.newVersion("2.0"));
  Add(root.get(), ical.newProdid("-//ostrel//accounting periods//EN"));
  Add(root.get(), ical.newCalscale("GREGORIAN"));
  const icaltimetype now = ical.currentTime(ical.utcZone());

  for (const CalendarPeriod& period : calendar.periods) {
    if (!period.year || !period.period || !period.start || !period.end || *period.end < *period.start ||
        !platform::YearHoldsDates(period.start->Year()) || !platform::YearHoldsDates(period.end->Year())) {
      if (left) left->push_back(period);
      continue;
    }
    icalcomponent* event = ical.componentNew(ICAL_VEVENT_COMPONENT);
    if (event == nullptr) throw platform::Error(platform::kErrInvalidCall, "iCalendar: an event cannot be made");
    ical.addComponent(root.get(), event);  // the calendar owns it from here
    Add(event, ical.newUid(PeriodUid(*period.year, *period.period, identity).c_str()));
    Add(event, ical.newDtstamp(now));
    Add(event, DateProperty("DTSTART", *period.start));
    Add(event, EndProperty(*period.start, *period.end));
    Add(event, ical.newSummary(texts.FormatResString("%1年 第%2期", {*period.year, *period.period}).c_str()));
    Add(event,
        ical.newDescription(texts
                                .FormatResString("会计期间 %1 至 %2，共 %3 天",
                                                 {platform::DateToText(*period.start),
                                                  platform::DateToText(*period.end), std::to_string(*period.days)})
                                .c_str()));
    Add(event, ical.newTransp(ICAL_TRANSP_TRANSPARENT));
  }
  std::unique_ptr<char, BufferFree> text(ical.asIcalString(root.get()));
  if (!text) throw platform::Error(platform::kErrInvalidCall, "iCalendar: the calendar cannot be written");
  return text.get();
}

}  // namespace ostrel::app
