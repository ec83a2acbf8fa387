#pragma once

#include "ThrowawayStore.h"
#include "window/Application.h"

#include <QTest>

// QTEST_MAIN for a test that runs the window's own application: kept off the person's desktop before it starts.
#define QUENDRIX_WINDOW_TEST_MAIN(TestObject)                                                                          \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        KeepOffTheDesktop();                                                                                           \
        window::Application::prepare();                                                                                \
        window::Application app(argc, argv);                                                                           \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
