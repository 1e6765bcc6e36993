/*
 * Gives pageFactoriesProvider a default whose factories throw std::bad_function_call if called.
 */
#include "pages/page_factories.h"

namespace brisvale {

const platform::Provider<PageFactories> pageFactoriesProvider{"pageFactoriesProvider",
                                                              [](platform::Ref&) { return PageFactories{}; }};

}  // namespace brisvale
