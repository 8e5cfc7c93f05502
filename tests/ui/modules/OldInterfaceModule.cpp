// A records chart plugin of an earlier interface: the loader must not load it, and must say why.
#include <QObject>
#include <QtPlugin>

class OldRunChartFactory : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "io.github.suyucho.pikuno.RunChartFactory/0")
};

#include "OldInterfaceModule.moc"
