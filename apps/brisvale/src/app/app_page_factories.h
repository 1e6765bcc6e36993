#pragma once

#include "pages/page_factories.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

// The application's pages (app_page_factories.cpp: the one place a page's factory is set).
PageFactories appPageFactories();

// Puts appPageFactories() into `container` as its pageFactoriesProvider; before its first read.
void useAppPageFactories(platform::ProviderContainer& container);

}  // namespace brisvale
