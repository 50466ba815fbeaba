#pragma once

// PLACEHOLDER until the conversion module lands; that issue replaces this file whole.

namespace lanthorn::Convert {

int toint(double value);

}  // namespace lanthorn::Convert
