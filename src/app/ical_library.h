// libical, opened on the first iCalendar export instead of linked: every
// other run of the launcher (open above all, whose start-up is measured)
// then neither loads nor relocates it. Only its header is a build dependency;
// the library must exist at run time for `ostrel show --format ics`.
#pragma once

#include <libical/ical.h>

namespace ostrel::app {

// The entry points the export uses, with the header's own signatures.
struct IcalApi {
  decltype(&icalcomponent_new) componentNew = nullptr;
  decltype(&icalcomponent_free) componentFree = nullptr;
  decltype(&icalcomponent_add_component) addComponent = nullptr;
  decltype(&icalcomponent_add_property) addProperty = nullptr;
  decltype(&icalcomponent_as_ical_string_r) asIcalString = nullptr;
  decltype(&icalmemory_free_buffer) freeBuffer = nullptr;
  decltype(&icalproperty_new_version) newVersion = nullptr;
  decltype(&icalproperty_new_prodid) newProdid = nullptr;
  decltype(&icalproperty_new_calscale) newCalscale = nullptr;
  decltype(&icalproperty_new_uid) newUid = nullptr;
  decltype(&icalproperty_new_dtstamp) newDtstamp = nullptr;
  decltype(&icalproperty_new_dtstart) newDtstart = nullptr;
  decltype(&icalproperty_new_dtend) newDtend = nullptr;
  decltype(&icalproperty_new_from_string) propertyFromString = nullptr;
  decltype(&icalproperty_new_summary) newSummary = nullptr;
  decltype(&icalproperty_new_description) newDescription = nullptr;
  decltype(&icalproperty_new_transp) newTransp = nullptr;
  decltype(&icaltime_null_date) nullDate = nullptr;
  decltype(&icaltime_current_time_with_zone) currentTime = nullptr;
  decltype(&icaltimezone_get_utc_timezone) utcZone = nullptr;
};

// Opens the library once and stays loaded for the life of the process;
// platform::Error (kErrInvalidCall, naming what is missing) when it or one of
// its entry points cannot be found, on every call.
const IcalApi& Ical();

}  // namespace ostrel::app
