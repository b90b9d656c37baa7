// The decimal separator of copied tables and distributions: the Windows international setting
// "sDecimal" of section "Intl", one setting for the whole process, "." unless a provider says
// otherwise (never the user's locale: numbers elsewhere are always C-locale).
#pragma once

#include <functional>

namespace torvi::ui {

// The separator; the provider is asked each time (a reader that must read once caches it).
char DecimalSeparator();
// Replaces the provider (an empty function stands for ".") and returns the one it replaced.
std::function<char()> SetDecimalSeparatorProvider(std::function<char()> provider);

}  // namespace torvi::ui
