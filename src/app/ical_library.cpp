#include "app/ical_library.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/dynamic_symbols.h"
#include "platform/error.h"

namespace ostrel::app {

namespace {

constexpr const char* kLibrary = "libical.so.3";

// Uses the local names library, api and missing, so it works only inside Load.
#define OSTREL_ICAL_BIND(field, name) platform::BindSymbol(library, OSTREL_SYMBOL_NAME(name), api.field, missing)

IcalApi Load() {
  void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    throw platform::Error(platform::kErrInvalidCall, std::string("iCalendar: ") + (why != nullptr ? why : kLibrary));
  }
  IcalApi api;
  std::string missing;
  OSTREL_ICAL_BIND(componentNew, icalcomponent_new);
  OSTREL_ICAL_BIND(componentFree, icalcomponent_free);
  OSTREL_ICAL_BIND(addComponent, icalcomponent_add_component);
  OSTREL_ICAL_BIND(addProperty, icalcomponent_add_property);
  OSTREL_ICAL_BIND(asIcalString, icalcomponent_as_ical_string_r);
  OSTREL_ICAL_BIND(freeBuffer, icalmemory_free_buffer);
  OSTREL_ICAL_BIND(newVersion, icalproperty_new_version);
  OSTREL_ICAL_BIND(newProdid, icalproperty_new_prodid);
  OSTREL_ICAL_BIND(newCalscale, icalproperty_new_calscale);
  OSTREL_ICAL_BIND(newUid, icalproperty_new_uid);
  OSTREL_ICAL_BIND(newDtstamp, icalproperty_new_dtstamp);
  OSTREL_ICAL_BIND(newDtstart, icalproperty_new_dtstart);
  OSTREL_ICAL_BIND(newDtend, icalproperty_new_dtend);
  OSTREL_ICAL_BIND(propertyFromString, icalproperty_new_from_string);
  OSTREL_ICAL_BIND(newSummary, icalproperty_new_summary);
  OSTREL_ICAL_BIND(newDescription, icalproperty_new_description);
  OSTREL_ICAL_BIND(newTransp, icalproperty_new_transp);
  OSTREL_ICAL_BIND(nullDate, icaltime_null_date);
  OSTREL_ICAL_BIND(currentTime, icaltime_current_time_with_zone);
  OSTREL_ICAL_BIND(utcZone, icaltimezone_get_utc_timezone);
  if (!missing.empty()) {
    ::dlclose(library);
    throw platform::Error(platform::kErrInvalidCall, std::string("iCalendar: ") + kLibrary + " lacks " + missing);
  }
  return api;
}

}  // namespace

const IcalApi& Ical() {
  static std::mutex mutex;
  static IcalApi api;
  static bool loaded = false;
  // Held over both the test and the load, so two threads arriving first cannot load twice.
  const std::lock_guard<std::mutex> lock(mutex);
  if (!loaded) {
    // When Load throws, loaded stays false.
    api = Load();
    loaded = true;
  }
  return api;
}

}  // namespace ostrel::app
