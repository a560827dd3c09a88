<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name>MainWindow</name>
    <message>
        <source>QARN</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>%1 %2% load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 OFFLINE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internal error: can&apos;t parse &apos;%1&apos; line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No errors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error unknown</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Qarnet::AddonListModel</name>
    <message>
        <source>Updating...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Qarnet::DataCenterListModel</name>
    <message>
        <source>Updating...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(%1 ms)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Qarnet::NetworkApi</name>
    <message>
        <source>Sweden</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Qarnet::Qarn::QarnProcess</name>
    <message>
        <source>Too many key generations. Key regeneration will be available in 20 minutes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You cannot have more than %1 public keys. &lt;br&gt;Check </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QARN keys control page</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Qarnet::Qarn::Statistic</name>
    <message>
        <source>MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mbit/s</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Qarnet::QmlApp</name>
    <message>
        <source>/en/faq/client/explanation-killswitch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-prevent-dns-leaks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-connect-to-qarn-when-client-starts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-display-verbose-message-upon-connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-minimize-to-system-tray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-start-minimized</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-tcp-443</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-ipv6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-launch-on-startup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-notifications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-beta-updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-compression</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-high-resolution-support</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/account/forgot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/pricing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/functionality/how-do-i-disable-ipv6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-strongest-encryption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-recommended-encryption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-attach-logs-and-diagnostic-data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-wireguard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-openvpn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/dark-mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/mtu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/faq/client/desktop-regenerate-every</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/tos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/privacypolicy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/en/transparency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/acknowledgments/desktop.txt</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Qarnet::TrayIcon</name>
    <message>
        <source>&amp;Disconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Disable killswitch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Qarnet::UserInfo</name>
    <message>
        <source>No add-on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Public IPv4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Multihop</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SpeedText</name>
    <message>
        <source>Kb/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mb/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gb/s</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Clean KillSwitch and DnsChecker.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run WebSocket server.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
