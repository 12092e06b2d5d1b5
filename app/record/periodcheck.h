#pragma once

class DateEdit;
class ScreenBehaviour;

// Leaving the end of a period "start à end": an end before the start is refused with "Data inferior à
// data inicial de pesquisa!!", both dates are cleared and the user starts over at the start date. (Each
// date's own check has already refused an unreadable one.) Refused, so that a click on a button that left
// the date goes no further.
bool periodEndAccepted(ScreenBehaviour *behaviour, DateEdit *start, DateEdit *end);
