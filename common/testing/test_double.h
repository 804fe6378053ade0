// Test doubles of product functions, chosen by the test's link.
//
// A double is declared with KIV_DOUBLE("<symbol of the product function>")
// and defined under its own name; kiv_link_doubles() (cmake/KivTargets.cmake)
// reads the marks of the double's source and links the target with the
// linker's --wrap for each, so every call of the product function from
// another object goes to the double. The link fails when the product has no
// such function or the double is left out, never falling back to the product
// code unseen.
#ifndef KIV_COMMON_TESTING_TEST_DOUBLE_H
#define KIV_COMMON_TESTING_TEST_DOUBLE_H

#define KIV_DOUBLE(symbol) __asm__("__wrap_" symbol)

#endif
