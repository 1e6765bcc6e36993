// The client's entry: the runner hosts the application and calls the native plug-in's export.

#include "app/app_main.h"
#include "client_run_options.h"

int main(int argc, char** argv) { return brisvale::runApplication(argc, argv, brisvale::clientRunOptions()); }
