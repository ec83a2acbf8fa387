// Qt's web channel, from qrc:///qtwebchannel/qwebchannel.js, loaded before the page's modules.
declare const QWebChannel: any;
declare const qt: any;
