#pragma once

#include "pages/page_factories.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

// The application's pages (app_page_factories.cpp: the one place a page's factory is set).
PageFactories appPageFactories();

// Makes appPageFactories() the builder of `container`'s pageFactoriesProvider (made on first
// read, as any provider); call it before that read.
void useAppPageFactories(platform::ProviderContainer& container);

}  // namespace brisvale
