// main.cpp - Lexigraf: the application object, the main window and the event loop.
#include "app/Application.h"
#include "app/MainWindow.h"

int main(int argc, char* argv[])
{
    Lexigraf::Application application(argc, argv);
    Lexigraf::TForm1 form1;
    form1.show();
    return Lexigraf::Application::exec();
}
